#pragma once

// Sound files made by the ffmpeg command line, as an independent writer, and the sound of a
// file decoded by it, as an independent reader.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// A sine tone of `seconds` at `rate` Hz with `channels`, written in the format of `path`'s
// extension (.wav, .mp3, .flac, ...); `extra` goes on the ffmpeg command line before it.
QString makeTone(const QString &path, double seconds, int rate, int channels,
                 const std::string &extra = {});

// Every sample of the file's first sound stream as interleaved floats at its own rate.
std::vector<float> decodedSound(const QString &path, int channels);
