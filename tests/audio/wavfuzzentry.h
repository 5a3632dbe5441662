#pragma once

#include <QString>

// Runs the WAV reader (and an update pass) over the file at path and checks
// that everything it reports stays inside the file. Returns an empty string,
// or a description of the first broken promise.
QString exerciseWavFile(const QString &path);
