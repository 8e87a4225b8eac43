#include "tools/screenctl/utf8.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace screensetup::screenctl {

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    // Stateless: a sequence cut off at the end is an error, not state for a next call.
    // ConvertInitialBom: a leading U+FEFF is a character of the message, not dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), std::ssize(text)));
    if (decoder.hasError()) {
        return std::nullopt;  // overlong forms, surrogates, values beyond U+10FFFF included
    }
    return decoded.toStdU16String();
}

}  // namespace screensetup::screenctl
