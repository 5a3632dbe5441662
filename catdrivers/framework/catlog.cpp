/*
 * Defines the category object that the header declares, once per module.
 */
#include "catdrivers/framework/catlog.h"

Q_LOGGING_CATEGORY(lcCatDriver, "kova.catdriver")
