// The bytes a later launch sends over the instance channel, arriving in pieces: the first
// input byte sets the piece size, the rest is the stream. Read without a crash; the
// verdict never changes once a frame is whole or refused, a whole frame gives the text of
// exactly its length, and a text framed the way the sender frames it reads back the same.
#include <QtEndian>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "platform/localpeer.h"

namespace {

QByteArray framed(const QByteArray &text)
{
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    return frame + text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QByteArray received;
    LocalPeer::Frame verdict = LocalPeer::Frame::Incomplete;
    QString message;
    for (int at = 0; at < stream.size() && verdict == LocalPeer::Frame::Incomplete; at += piece) {
        received += stream.mid(at, piece);
        verdict = LocalPeer::readFrame(received, &message);
    }
    // More bytes change nothing once the first frame is decided.
    QString again;
    check(LocalPeer::readFrame(stream, &again) == verdict);
    if (verdict == LocalPeer::Frame::Incomplete)
        return 0;
    const quint32 length = qFromBigEndian<quint32>(stream.constData());
    if (verdict == LocalPeer::Frame::Oversized) {
        check(length > LocalPeer::kMaxMessageBytes);
        return 0;
    }
    check(length <= LocalPeer::kMaxMessageBytes && quint32(stream.size()) >= 4 + length);
    // NUL bytes are part of the text, as the sender wrote them.
    check(again == message && message == QString::fromUtf8(stream.constData() + 4, int(length)));

    // Bytes that were not UTF-8 come back as replacement characters, which take more room.
    const QByteArray text = message.toUtf8();
    QString back;
    const LocalPeer::Frame reread = LocalPeer::readFrame(framed(text), &back);
    if (quint32(text.size()) > LocalPeer::kMaxMessageBytes) {
        check(reread == LocalPeer::Frame::Oversized);
        return 0;
    }
    check(reread == LocalPeer::Frame::Whole && back == message);
    return 0;
}
