/*
 * Passes the parent to QObject and defines the defaulted destructor.
 */
#include "contest/globalobject.h"

CGlobalObject::CGlobalObject(QObject *parent) : QObject(parent) {}

CGlobalObject::~CGlobalObject() = default;
