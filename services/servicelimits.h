#pragma once

#include <QtGlobal>

// What one kind of service request may take: the largest answer body, the
// longest time without a byte moving either way, and the longest time the
// whole transfer may run. ServiceNetwork cuts a request off at whichever
// comes first and tells why.
struct ServiceLimits
{
    qint64 iMaxBodyBytes = 0; // 0: no limit of the answer's size
    int iInactivityMs = 60000;
    int iDeadlineMs = 600000;
};

// The limits of each kind of request, fitted to what the service really
// answers. A cap well above the real answer, so that a good answer is never
// cut, and far below what would strain the memory of a station PC.
namespace servicelimits {

// A callbook's login or search answer: one XML record of a few hundred
// bytes; asked while the operator types, so a dead service must not keep a
// look-up hanging for long.
constexpr ServiceLimits kCallbook {256 * 1024, 15000, 30000};
// eQSL's answer to an ADIF upload: a result, an information line and one
// warning line (about 150 bytes) per refused QSO, so 4 MiB covers tens of
// thousands. The service reads the whole upload before it answers: two
// minutes of silence, ten of the whole transfer.
constexpr ServiceLimits kEQslUpload {4 * 1024 * 1024, 120000, 600000};
// eQSL's inbox and card pages: an HTML page of a few kilobytes.
constexpr ServiceLimits kEQslPage {1024 * 1024, 60000, 120000};
// eQSL's inbox ADIF file and LoTW's report: the confirmations of a large
// log are tens of megabytes (the download limit of the QSL list is 50 MB);
// LoTW may think for a minute or two before its first byte.
constexpr ServiceLimits kConfirmationDownload {50LL * 1024 * 1024, 120000, 1800000};
// An eQSL card picture: a JPEG or PNG of some hundred kilobytes.
constexpr ServiceLimits kEQslCard {8 * 1024 * 1024, 60000, 300000};
// ClubLog's answer to a log upload: one line of text; it takes the file
// first, so the upload itself may run long on a slow line.
constexpr ServiceLimits kClubLogUpload {64 * 1024, 120000, 900000};

// The add-on and update lists (their size cap is the list rules'): a text
// list of a few kilobytes, fetched in the background one after another.
constexpr ServiceLimits kAddOnList {0, 60000, 120000};
// An add-on package (its size cap is the package rules'): up to a few
// hundred megabytes, which on a slow line takes long, but never an hour.
constexpr ServiceLimits kAddOnPackage {0, 60000, 3600000};

} // namespace servicelimits
