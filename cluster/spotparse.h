#pragma once

#include "cluster/kovdxdata.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class CKovDxDataContainer;

// The three spot line formats: the telnet cluster's and the Reverse Beacon
// Network's fixed columns anchored at "DX de ", and the web cluster page's
// "<pre>" block of blank-separated fields. Each parser takes whole lines
// (split at "\r\n", "\n" and "\r" alike: nodes and pages use all three)
// and the current UTC time, and answers the accepted spots: a valid DX call
// and both the DX station and the spotter resolved by the country look-up,
// with their country fields filled, m_bValid set and one spotter added.
//
// Every accepted spot carries a valid time: a time of day more than an
// hour ahead of nowUtc is taken as yesterday's, a web date ahead of today
// as last year's, and a time that does not parse is replaced by nowUtc.
// A line holding a control character other than tab and BEL, or text that
// was not valid (a replacement character), is dropped whole; so is a spot
// whose frequency is not a plain decimal number that fits its field, or
// lies outside the radio range. Drops are counted, and the count goes to
// the log at most once a minute.
//
// GUI thread (the country look-up and the band plan lists); the only state
// is the count of dropped lines.
QList<CKovDxData> parseTelnetSpot(const QString &stText, const QDateTime &nowUtc);
QList<CKovDxData> parseRbnSpot(const QString &stText, const QDateTime &nowUtc);
QList<CKovDxData> parseWebSpots(const QString &stPage, const QDateTime &nowUtc);

// Frequencies above 0 and below 300 GHz, in kHz; NaN and infinities are none.
constexpr double kMaxRadioKHz = 3e8;
bool isRadioFrequency(double dKHz);

// Logs how many spot lines were dropped since the last such line, unless
// that was less than a minute before nowUtc or nothing was dropped; true
// when it logged. The parsers call it; the panel's clock tick too, so the
// last drops of a burst are told.
bool reportDroppedSpotLines(const QDateTime &nowUtc);

// Whether a line is text a spot may come from (no control characters but
// tab and BEL, no replacement character).
bool isCleanSpotLine(const QString &stLine);

// Decodes a received line: UTF-8 when the bytes are valid UTF-8, else
// Latin-1 (older clusters send their comments in it).
QString decodeSpotLine(const QByteArray &bytes);

// Mode and band of a spot about to be stored: a mode word of the last
// spotter's comment (through the submode-to-mode map), else the band plan's
// mode of its frequency (m_bModeByBandPlan), else "NONE"; the band from the
// band plan when not set.
void completeSpotModeAndBand(CKovDxData &spot);

// The storing steps every producer shares: received now, mode and band
// completed, handed to the store; the store's id is written into the spot.
// Answers the id (-1 when the store refused it).
int storeSpot(CKovDxData &spot, CKovDxDataContainer &store, const QDateTime &nowUtc);
