// The one way an image reaches the tracer: the Import Image dialog, a bitmap
// pasted into a glyph editor and `ovalin-tool trace` all read through here.
// Qt Gui only, no widgets.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "trace/tracer.h"

class QImageReader;

namespace ovl {

struct TLoadedImage {
    // Grey levels as the tracer reads them (GreyLevelOf of each pixel, the
    // transparent parts laid onto white paper).
    TTraceImage Grey;
    // The image as shown, laid onto white (RGB32); null when not asked for.
    QImage Picture;
    // Why nothing was loaded; empty on success.
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

// Largest allocation Qt may make while decoding, in megabytes: formats that
// cannot tell their size beforehand are decoded under it and checked after.
inline constexpr int kImageAllocationLimitMB = 128;

// Reads the first frame of an image file. A header that declares more than
// kMaxTracePixels pixels is refused before anything is decoded. With
// withPicture false only the grey levels are made.
TLoadedImage LoadImageFile(const QString& path, bool withPicture = true);
// The same for bytes offered by the clipboard ("image/png", "image/bmp");
// name stands for the source in messages, format may be empty to guess it.
TLoadedImage LoadImageBytes(const QByteArray& bytes, const QString& name, const QByteArray& format = {},
                            bool withPicture = true);
// An image already decoded (the clipboard's own image): checked against
// kMaxTracePixels and converted like a loaded one.
TLoadedImage LoadDecodedImage(const QImage& image, const QString& name, bool withPicture = true);

// Whether the file is in a format Qt Gui decodes itself (PNG, BMP, Netpbm),
// told by its first bytes. Such a file needs no image format plugin: a
// process that reads only it may leave the plugin directories unread.
bool IsBuiltInImageFile(const QString& path);

// Grey levels of any QImage, transparency onto white.
TTraceImage GreyLevels(const QImage& image);

// The message for an image of width x height pixels that is too large.
QString TooLargeMessage(const QString& name, qint64 width, qint64 height);

}  // namespace ovl
