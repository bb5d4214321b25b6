/*
 * Hashes bytes with Qt's SHA-256 into lower-case hex; fromRawData wraps the caller's bytes without
 * copying them.
 */
#include "eventlog/sha256.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace bw {

std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace bw
