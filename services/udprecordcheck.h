#pragma once

#include "logbook/qsodata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The check of one QSO record that another program sent over UDP, before it
// may go into the log. A record is taken only when it reads whole as ADIF
// and every field it carries decodes:
//  - the bytes are UTF-8 text, with nothing but zero bytes after the first
//    zero byte;
//  - after an optional header ending in "<EOH>", the text is a sequence of
//    fields "<NAME:length[:type]>value" with only blanks between them, and
//    it ends with "<EOR>"; the lengths count characters or UTF-8 bytes, one
//    unit for the whole record;
//  - no value holds a control character (line breaks only in the multi-line
//    fields such as NOTES);
//  - the calls (CALL, STATION_CALLSIGN, OPERATOR, ...) are valid call signs,
//    dates are real dates of the form YYYYMMDD, times HHMM or HHMMSS,
//    numbers numbers, zones and DXCC codes in their ranges, locators and
//    latitudes/longitudes of their forms;
//  - the times are plausible: the start not before 1930 nor more than a day
//    ahead of the clock, the end not before the start nor more than a day
//    after it;
//  - the frequencies are finite, above 0 and within what the log holds
//    (below 4294.967 MHz, the log keeps Hz in 32 bits), and a frequency
//    given with a band lies in that band of the band plan;
//  - the log's own reader accepts the record.
// Stateless apart from the process-wide call and band caches it reads; GUI
// thread (the band plan's cache).

struct SUdpRecordCheck
{
    QString stProblem; // empty: the record may be stored
    QsoData qso; // the record read, when stProblem is empty
};

// dtNow: the clock the start time is judged against.
SUdpRecordCheck checkUdpRecord(const QByteArray &datagram, const QDateTime &dtNow);
