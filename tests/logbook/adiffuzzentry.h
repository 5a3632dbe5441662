#pragma once

#include <QByteArray>
#include <QString>

// Runs the ADIF record reader over the bytes of one input file, as the import
// reads it (UTF-8, blocks of the stream), parsing every record it cuts, and
// checks what it promises: it ends, every record it returns is a part of the
// input, and every record it takes holds a call the log can keep and makes a
// row for the log. Returns an empty string, or a description of the first
// broken promise.
QString exerciseAdifRecords(const QByteArray &baInput);
