/*
 * Reads options into fields that start at defaults, then checks them together after the last
 * argument, so option order does not matter. On failure parse() returns false with the reason in
 * error, and some fields may already have changed. It only collects positional arguments; the
 * callers check their number, and a wrong count leaves error empty.
 */
#pragma once

// Command-line parsing shared by bench/rtty_encode and bench/rtty_decode.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct RttyHarnessOptions
{
    double rate = 12000.0;
    double baud = 45.45;
    double shift = 170.0;
    // Negative means not given: parse() refuses it, so a mark tone must be named.
    double mark = -1.0;
    double stopBits = 1.5;
    QStringList positional;
    QString error;

    // Carrier (centre) for a mark tone above the space tone.
    double carrier() const { return mark - shift / 2.0; }

    bool parse(int argc, char **argv, bool withRate)
    {
        for (int i = 1; i < argc; ++i) {
            const QString arg = QString::fromLocal8Bit(argv[i]);
            // Captures i by reference, so taking a value also moves the loop past it; the value is
            // never read as an option itself.
            auto value = [&](double &target) {
                if (i + 1 >= argc) {
                    error = QStringLiteral("missing value after %1").arg(arg);
                    return false;
                }
                bool ok = false;
                target = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
                if (!ok)
                    error = QStringLiteral("bad number after %1").arg(arg);
                return ok;
            };
            // Without withRate, --rate ends up as an unknown option; rtty_decode presets rate
            // instead, because the limit on mark below needs one.
            if (withRate && arg == QLatin1String("--rate")) {
                if (!value(rate))
                    return false;
            } else if (arg == QLatin1String("--baud")) {
                if (!value(baud))
                    return false;
            } else if (arg == QLatin1String("--shift")) {
                if (!value(shift))
                    return false;
            } else if (arg == QLatin1String("--mark")) {
                if (!value(mark))
                    return false;
            } else if (arg == QLatin1String("--stop")) {
                if (!value(stopBits))
                    return false;
                if (stopBits != 1.0 && stopBits != 1.5 && stopBits != 2.0) {
                    error = QStringLiteral("--stop must be 1, 1.5 or 2");
                    return false;
                }
            } else if (arg.startsWith(QLatin1String("--"))) {
                error = QStringLiteral("unknown option %1").arg(arg);
                return false;
            } else {
                positional << arg;
            }
        }
        if (mark <= 0.0) {
            error = QStringLiteral("--mark is required");
            return false;
        }
        if (baud <= 0.0 || shift <= 0.0 || rate < 1000.0 || rate > 192000.0) {
            error = QStringLiteral("rate, baud and shift must be positive (rate 1000 to 192000)");
            return false;
        }
        // The space tone is mark - shift: mark 1585 and shift 170 give 1415 Hz, and at rate 12000
        // mark must stay below 6000 Hz.
        if (mark - shift <= 0.0 || mark >= rate / 2.0) {
            error = QStringLiteral("both tones must lie between 0 Hz and half the rate");
            return false;
        }
        return true;
    }
};
