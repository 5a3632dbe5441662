#pragma once

#include <QtGlobal>

class CKovMode;
class QObject;

// The C functions a mode plug-in library exports (C linkage, undecorated
// names, default visibility; everything else of a plug-in stays hidden).
//
//   Init(reserved, host, reserved) -> a new mode whose Qt parent is host, or
//       null when host is null. The host passes 0, the receive window and an
//       empty text. Init may connect further signals of its own to host.
//   Delete(mode) -> undoes what Init connected and destroys the mode through
//       its virtual destructor; nothing for null. Required for the library to
//       be registered, though the receive window itself destroys its mode.
//   GetName() -> the mode's name, a static UTF-8 text. Optional: without it
//       the file name without its extension names the mode.
//
// A plug-in defines them as
//   KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *) { ... }
//
// The host unloads the library when it unbinds the mode, so nothing that
// points into the library may outlive the mode object: the host copies the
// texts it keeps (hostOwnedCopy, kovmode.h), and a plug-in registers no Qt
// meta-types of its own and leaves no object, timer or queued call behind
// after its mode is destroyed. Build plug-ins with hidden visibility and link
// the modehost library's symbols as local (-Wl,--exclude-libs,ALL), so each
// plug-in uses its own copy of the interface code.
typedef CKovMode *(*KovModeInitFunc)(int iReserved, QObject *pHost, const char *pReserved);
typedef void (*KovModeDeleteFunc)(CKovMode *pMode);
typedef const char *(*KovModeGetNameFunc)();

#define KOVA_MODE_EXPORT extern "C" Q_DECL_EXPORT

// Names of the exports, as resolved by the host.
#define KOVA_MODE_INIT_SYMBOL "Init"
#define KOVA_MODE_DELETE_SYMBOL "Delete"
#define KOVA_MODE_GETNAME_SYMBOL "GetName"
