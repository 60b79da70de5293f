#include "trace/image_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>

namespace ovl {

namespace {

bool TooLarge(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width * height > static_cast<qint64>(kMaxTracePixels);
}

// Lays a non-premultiplied colour onto white.
inline std::uint8_t OverWhite(int v, int a) { return static_cast<std::uint8_t>((v * a + 255 * (255 - a) + 127) / 255); }

// Colour tables and grey images convert through a table of their levels;
// everything else row by row, reusing the last pixel's level while the
// colour repeats (scans are mostly runs of one colour).
TTraceImage GreyOfIndexed(const QImage& img) {
    std::array<std::uint8_t, 256> level{};
    level.fill(255);
    const QList<QRgb> table = img.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i) {
        const QRgb c = table[i];
        const int a = qAlpha(c);
        level[static_cast<std::size_t>(i)] =
            GreyLevelOf(OverWhite(qRed(c), a), OverWhite(qGreen(c), a), OverWhite(qBlue(c), a));
    }
    const int w = img.width(), h = img.height();
    TTraceImage out(w, h, 255);
    const QImage::Format format = img.format();
    const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    // One-bit images: the eight levels of every byte value, so a byte of
    // the image becomes eight pixels in one copy. Mono holds the first pixel
    // in the highest bit, MonoLSB in the lowest.
    std::array<std::array<std::uint8_t, 8>, 256> eight{};
    if (mono) {
        const bool highFirst = format == QImage::Format_Mono;
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                eight[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)] =
                    level[static_cast<std::size_t>((b >> (highFirst ? 7 - k : k)) & 1)];
    }
    const int wholeBytes = w / 8;
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        std::uint8_t* dst = out.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (mono) {
            for (int b = 0; b < wholeBytes; ++b)
                std::memcpy(dst + 8 * b, eight[row[b]].data(), 8);
            for (int x = wholeBytes * 8; x < w; ++x)
                dst[x] = eight[row[x >> 3]][static_cast<std::size_t>(x & 7)];
        } else {
            for (int x = 0; x < w; ++x)
                dst[x] = level[row[x]];
        }
    }
    return out;
}

TTraceImage GreyOfGrey8(const QImage& img) {
    // sqrt((g² + g² + g²) / 3) is g itself.
    TTraceImage out(img.width(), img.height(), 255);
    const std::size_t w = static_cast<std::size_t>(img.width());
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(img.constScanLine(y), w, out.Pixels.data() + static_cast<std::size_t>(y) * w);
    return out;
}

TTraceImage GreyOfArgb(const QImage& img) {
    TTraceImage out(img.width(), img.height(), 255);
    const bool alpha = img.format() == QImage::Format_ARGB32;
    QRgb last = qRgb(255, 255, 255) | 0xff000000u;
    std::uint8_t lastLevel = 255;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        std::uint8_t* dst = out.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            QRgb c = row[x];
            if (!alpha)
                c |= 0xff000000u;
            if (c != last) {
                const int a = qAlpha(c);
                lastLevel = GreyLevelOf(OverWhite(qRed(c), a), OverWhite(qGreen(c), a), OverWhite(qBlue(c), a));
                last = c;
            }
            dst[x] = lastLevel;
        }
    }
    return out;
}

QImage PictureOf(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage white(image.size(), QImage::Format_RGB32);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(white.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(s[x]);
            d[x] = qRgb(OverWhite(qRed(s[x]), a), OverWhite(qGreen(s[x]), a), OverWhite(qBlue(s[x]), a));
        }
    }
    return white;
}

TLoadedImage Convert(const QImage& image, bool withPicture) {
    TLoadedImage out;
    out.Grey = GreyLevels(image);
    if (withPicture)
        out.Picture = PictureOf(image);
    return out;
}

// The formats Qt Gui decodes itself, told by their first bytes. Left to
// find the format on its own, QImageReader loads every image format plugin
// (and the libraries behind them) to ask each whether it reads the file,
// which costs more than decoding a small scan; for these the answer is
// known, so the reader is told the format and asks no plugin.
QByteArray BuiltInFormatOf(const QByteArray& head) {
    if (head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        QByteArrayView(" \t\r\n#").contains(head[2])) {
        static const char* const kNetpbm[] = {"pbm", "pgm", "ppm"};
        return kNetpbm[(head[1] - '1') % 3];
    }
    return {};
}

// The size a BMP or Netpbm header declares, read from the file's first
// bytes; invalid when it cannot be read there. Qt's own readers refuse
// headers past their limits without telling the size, so a refusal can
// still say how large the image claims to be.
QSize DeclaredSizeOf(const QByteArray& head) {
    const QByteArray format = BuiltInFormatOf(head);
    if (format == "bmp") {
        // The info header's width and height (a negative height: rows top down).
        if (head.size() < 26)
            return {};
        auto le32 = [&head](int at) {
            quint32 v = 0;
            for (int i = 3; i >= 0; --i)
                v = v << 8 | quint8(head[at + i]);
            return qint64(qint32(v));
        };
        const qint64 w = le32(18), h = le32(22);
        if (w <= 0 || h == 0 || h == std::numeric_limits<qint32>::min())
            return {};
        return {int(std::min<qint64>(w, INT_MAX)), int(std::min<qint64>(h < 0 ? -h : h, INT_MAX))};
    }
    if (format == "pbm" || format == "pgm" || format == "ppm") {
        // Magic, then width and height as decimal numbers, with white space
        // and comments (# to the end of the line) between.
        qsizetype at = 2;
        qint64 values[2] = {0, 0};
        for (qint64& v : values) {
            for (;;) {
                while (at < head.size() && QByteArrayView(" \t\r\n").contains(head[at]))
                    ++at;
                if (at < head.size() && head[at] == '#') {
                    while (at < head.size() && head[at] != '\n')
                        ++at;
                    continue;
                }
                break;
            }
            const qsizetype start = at;
            while (at < head.size() && head[at] >= '0' && head[at] <= '9' && v <= INT_MAX)
                v = v * 10 + (head[at++] - '0');
            if (at == start || at >= head.size() || v <= 0)
                return {};
        }
        return {int(std::min<qint64>(values[0], INT_MAX)), int(std::min<qint64>(values[1], INT_MAX))};
    }
    return {};
}

void ReadBuiltInFormatAsSuch(QImageReader& reader, const QByteArray& head) {
    if (const QByteArray format = BuiltInFormatOf(head); !format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
}

TLoadedImage Read(QImageReader& reader, const QString& name, bool withPicture, const QByteArray& head) {
    TLoadedImage out;
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kImageAllocationLimitMB);
    // Refused from the header, before any pixel is decoded.
    QSize declared = reader.size();
    if (!declared.isValid())
        declared = DeclaredSizeOf(head);
    if (declared.isValid() && TooLarge(declared.width(), declared.height())) {
        out.Error = TooLargeMessage(name, declared.width(), declared.height());
        return out;
    }
    // read() gives the first frame of an animation.
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString why = reader.errorString();
        out.Error = QStringLiteral("Cannot read the image %1: %2").arg(name, why);
        return out;
    }
    return LoadDecodedImage(image, name, withPicture);
}

}  // namespace

namespace {
// 16777216 as "16,777,216", whatever the user's locale.
QString Grouped(qint64 v) {
    QString digits = QString::number(v);
    for (int i = int(digits.size()) - 3; i > (v < 0 ? 1 : 0); i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}
}  // namespace

QString TooLargeMessage(const QString& name, qint64 width, qint64 height) {
    return QStringLiteral("The image %1 is too large to import: %2 x %3 pixels (at most %4 pixels).")
        .arg(name, Grouped(width), Grouped(height), Grouped(static_cast<qint64>(kMaxTracePixels)));
}

TTraceImage GreyLevels(const QImage& image) {
    if (image.isNull())
        return {};
    switch (image.format()) {
    case QImage::Format_Grayscale8: return GreyOfGrey8(image);
    case QImage::Format_Grayscale16: return GreyOfGrey8(image.convertToFormat(QImage::Format_Grayscale8));
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        // Read as they are, bits included: no converted copy first (a
        // one-bit image without its two colours goes through Qt's own
        // conversion, which supplies them).
        if (image.format() != QImage::Format_Indexed8 && image.colorCount() < 2)
            return GreyOfIndexed(image.convertToFormat(QImage::Format_Indexed8));
        return GreyOfIndexed(image);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: return GreyOfArgb(image);
    default:
        return GreyOfArgb(
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    }
}

TLoadedImage LoadDecodedImage(const QImage& image, const QString& name, bool withPicture) {
    if (image.isNull()) {
        TLoadedImage out;
        out.Error = QStringLiteral("Cannot read the image %1: it holds no picture").arg(name);
        return out;
    }
    if (TooLarge(image.width(), image.height())) {
        TLoadedImage out;
        out.Error = TooLargeMessage(name, image.width(), image.height());
        return out;
    }
    return Convert(image, withPicture);
}

namespace {
// Enough of a file's start for its format and, in BMP and Netpbm files,
// its declared size.
constexpr qint64 kHeadBytes = 512;

QByteArray HeadOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kHeadBytes) : QByteArray();
}
}  // namespace

bool IsBuiltInImageFile(const QString& path) { return !BuiltInFormatOf(HeadOf(path)).isEmpty(); }

TLoadedImage LoadImageFile(const QString& path, bool withPicture) {
    QImageReader reader(path);
    const QByteArray head = HeadOf(path);
    ReadBuiltInFormatAsSuch(reader, head);
    return Read(reader, path, withPicture, head);
}

TLoadedImage LoadImageBytes(const QByteArray& bytes, const QString& name, const QByteArray& format, bool withPicture) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QByteArray head = bytes.left(kHeadBytes);
    ReadBuiltInFormatAsSuch(reader, head);
    return Read(reader, name, withPicture, head);
}

}  // namespace ovl
