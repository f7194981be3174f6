#pragma once

#include <QByteArray>
#include <QtEndian>

// A PCM WAVE file: 16-bit mono at 8000 samples per second, a rising ramp of the given length.
inline QByteArray waveBytes(int milliseconds = 500)
{
    QByteArray format(16, '\0');
    qToLittleEndian<quint16>(1, format.data()); // wFormatTag
    qToLittleEndian<quint16>(1, format.data() + 2); // nChannels
    qToLittleEndian<quint32>(8000, format.data() + 4); // nSamplesPerSec
    qToLittleEndian<quint32>(16000, format.data() + 8); // nAvgBytesPerSec
    qToLittleEndian<quint16>(2, format.data() + 12); // nBlockAlign
    qToLittleEndian<quint16>(16, format.data() + 14); // wBitsPerSample
    const int sampleCount = milliseconds * 8;
    QByteArray samples(2 * sampleCount, '\0');
    for (int i = 0; i < sampleCount; ++i)
        qToLittleEndian<qint16>(qint16(i * 8 % 32000 - 16000), samples.data() + 2 * i);

    const auto chunk = [](const char *id, const QByteArray &body) {
        QByteArray bytes(id, 4);
        bytes.append(4, '\0');
        qToLittleEndian<quint32>(quint32(body.size()), bytes.data() + 4);
        return bytes + body;
    };
    return chunk("RIFF", "WAVE" + chunk("fmt ", format) + chunk("data", samples));
}
