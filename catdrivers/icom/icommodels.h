#pragma once

#include "catdrivers/framework/catmodels.h"

#include <QtGlobal>

// The Icom library's model table (names the dialog offers, with their
// pictures) and the CI-V address of every model id.
const CCatModelTable &icomModels();

// Model ids 0 to kIcomModelCount - 1 have an address byte.
constexpr int kIcomModelCount = 68;
// The model "Other" is addressed at civAddressOther, not at its byte.
constexpr int kIcomModelOther = 42;
constexpr quint8 civAddressOther = 0x58;
// Without a model (and for ids outside the table) frames go here.
constexpr quint8 kCivAddressDefault = 0x04;

// The address byte of each model id, in id order.
extern const quint8 civAddresses[kIcomModelCount];

// The radio's CI-V address for a model id.
quint8 civAddress(int iModelId);

// The highest frequency a model tunes: the radios with bands above
// kCatMaxFrequencyHz (23 cm rigs, wide-band receivers) have their own,
// "Other" the widest, every other model the common one.
quint64 icomMaxFrequencyHz(int iModelId);
