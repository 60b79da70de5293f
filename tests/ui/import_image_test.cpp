// Import Image: the one image loader, the dialog's settings, the dialog
// itself and the trace run with its progress window, Cancel and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>

#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "trace/generate_contours.h"
#include "trace/image_loader.h"
#include "trace/import_image_dialog.h"
#include "trace_stage_gate.h"
#include "widgets/spin_edit.h"

namespace ovl::test {
namespace {

// --- fixtures -------------------------------------------------------------------

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // QIODevice::WriteOnly truncates any existing file. An ASSERT_TRUE inside a void helper
    // returns from this helper only, so the calling test keeps running after a failed open.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A two-frame GIF, w x h: the first frame black left half on white, the
// second all black. Literal codes only, with a clear code after every two,
// so the code size stays at 3 bits.
QByteArray TwoFrameGif(int w, int h) {
    // The screen size written here equals each frame's size. u16 writes the low byte first, so a
    // width of 8 becomes the bytes 8, 0.
    QByteArray g("GIF89a");
    auto u16 = [&g](int v) {
        g.append(char(v & 0xff));
        g.append(char((v >> 8) & 0xff));
    };
    u16(w);
    u16(h);
    g.append(char(0x80));  // global table of 2 colours
    g.append(char(0));
    g.append(char(0));
    g.append(QByteArray::fromHex("000000ffffff"));
    g.append(QByteArray::fromHex("21ff0b") + QByteArray("NETSCAPE2.0") + QByteArray::fromHex("03010000") +
             QByteArray(1, 0));
    // Each frame gets its own control extension, then an image descriptor at 0,0 covering the
    // whole w x h with no local colour table, then its LZW data.
    for (int frame = 0; frame < 2; ++frame) {
        g.append(QByteArray::fromHex("21f904000a000000"));  // delay 10
        g.append(char(0x2c));
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        g.append(char(0));
        g.append(char(2));  // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        // Codes are packed least significant bit first into acc and flushed a byte at a time. For
        // example, put(4), put(0), put(0) leaves 9 bits: the byte 0x04 is emitted, and acc is 0
        // with 1 bit pending.
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With a minimum code size of 2, GIF's LZW uses 4 as the clear code and 5 as the
                // end code. Emitting 4 before each pair of literals empties the table again.
                if (n % 2 == 0)
                    put(4);
                // Pixel index 0 covers the left half of frame 0 and all of frame 1, and index 1
                // covers the right half of frame 0.
                put(frame == 1 || x < w / 2 ? 0 : 1);
                ++n;
            }
        // The end code is written, then any leftover bits are flushed as a final partial byte, so
        // no code is lost.
        put(5);
        if (bits > 0)
            data.append(char(acc & 0xff));
        // LZW data goes out in sub-blocks of at most 255 bytes, each preceded by its length. The
        // zero-length block below ends the frame.
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray part = data.mid(i, 255);
            g.append(char(part.size()));
            g.append(part);
        }
        g.append(char(0));
    }
    // The trailer byte closes the GIF after both frames.
    g.append(char(0x3b));
    return g;
}

// A BMP header declaring w x h pixels of 24 bits and holding no pixels.
QByteArray BmpHeaderOnly(int w, int h) {
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. Both the file size
    // and the pixel offset are 54, because no pixel data follows.
    QByteArray b(54, 0);
    auto put32 = [&b](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    // A negative h is cast to its two's-complement bit pattern, which BMP reads as rows stored
    // top-down. The topdown.bmp case relies on the loader reporting its magnitude.
    put32(22, quint32(h));
    // Planes are set to 1, and the bits per pixel go at offset 28, where bmpDepth in the loader
    // test reads them back.
    b[26] = 1;
    b[28] = 24;
    return b;
}

// A PNG whose header declares w x h grey pixels, with a few bytes of data.
QByteArray PngHeaderOnly(int w, int h) {
    // Every chunk carries its CRC.
    auto crc = [](const QByteArray& bytes) {
        // This is the bitwise reflected CRC-32 that PNG computes over each chunk's type and data.
        quint32 c = 0xffffffffu;
        for (char ch : bytes) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xffffffffu;
    };
    auto be32 = [](quint32 v) {
        QByteArray b;
        for (int i = 3; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    auto make = [&](const QByteArray& type, const QByteArray& data) {
        // The chunk layout is a big-endian length, then the type, the data, and the CRC of type
        // plus data.
        return be32(quint32(data.size())) + type + data + be32(crc(type + data));
    };
    // IHDR holds width, height, bit depth 8, colour type 0 (grey), and zero compression, filter
    // and interlace bytes.
    QByteArray ihdr = be32(quint32(w)) + be32(quint32(h));
    ihdr.append(char(8));  // 8 bits
    ihdr.append(char(0));  // grey
    ihdr.append(QByteArray(3, 0));
    // The IDAT is far too short for w x h pixels, so only the declared size can be judged before
    // any decoding fails.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + make("IHDR", ihdr) +
           make("IDAT", QByteArray::fromHex("789c030000000001")) + make("IEND", QByteArray());
}

// 16-bit PGM, w x h, every sample `level16`.
QByteArray Pgm16(int w, int h, int level16) {
    // A maxval of 65535 makes each sample two bytes, high byte first. The level 100 * 257 = 25700
    // is written as two equal bytes and scales to 25700 * 255 / 65535 = 100.
    QByteArray p = QStringLiteral("P5\n%1 %2\n65535\n").arg(w).arg(h).toLatin1();
    for (int i = 0; i < w * h; ++i) {
        p.append(char((level16 >> 8) & 0xff));
        p.append(char(level16 & 0xff));
    }
    return p;
}

// 8 x 4: left half ink of the given colour, right half white.
QImage HalfInk(QImage::Format format, QRgb ink) {
    // The drawing is done in ARGB32 and converted last, so every format gets the same layout. Ink
    // fills columns 0..3 of the 8, and paper fills columns 4..7.
    QImage img(8, 4, QImage::Format_ARGB32);
    img.fill(qRgba(255, 255, 255, 255));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, ink);
    return img.convertToFormat(format);
}

// --- the loader -----------------------------------------------------------------------

TEST(ImageLoader, FormatsGiveTheTracersGreyLevels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every fixture file lives in the temporary directory, which is removed when dir goes out of
    // scope.
    auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    // Half transparent black over white paper: (0 * 128 + 255 * 127 + 127) / 255 = 127.
    ASSERT_TRUE(HalfInk(QImage::Format_ARGB32, qRgba(0, 0, 0, 128)).save(path("alpha.png")));
    // With alpha 0 the ink contributes nothing, so the left half composites to white paper.
    ASSERT_TRUE(HalfInk(QImage::Format_ARGB32, qRgba(0, 0, 0, 0)).save(path("clear.png")));
    ASSERT_TRUE(HalfInk(QImage::Format_Mono, qRgb(0, 0, 0)).save(path("mono.bmp")));
    // Colour table entry 0 is grey 100 and entry 1 is white. The left four columns use entry 0, so
    // indexed.bmp's ink reads 100.
    QImage indexed(8, 4, QImage::Format_Indexed8);
    // More than 16 colours, so the file is written with 8 bits a pixel.
    QList<QRgb> table{qRgb(100, 100, 100), qRgb(255, 255, 255)};
    // The 30 filler entries make 32 colours, which keeps the writer from choosing 4 bits per
    // pixel.
    for (int i = 0; i < 30; ++i)
        table << qRgb(i, 2 * i, 3 * i);
    indexed.setColorTable(table);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            indexed.setPixel(x, y, x < 4 ? 0 : 1);
    ASSERT_TRUE(indexed.save(path("indexed.bmp")));
    ASSERT_TRUE(HalfInk(QImage::Format_RGB32, qRgb(255, 0, 0)).save(path("red.bmp")));
    QImage big(64, 64, QImage::Format_RGB32);
    big.fill(Qt::white);
    QPainter(&big).fillRect(0, 0, 32, 64, Qt::black);
    // At quality 95 the JPEG still blurs slightly near the black/white edge, which is why scan.jpg
    // has a tolerance of 6 below.
    ASSERT_TRUE(big.save(path("scan.jpg"), "JPEG", 95));
    ASSERT_TRUE(HalfInk(QImage::Format_Mono, qRgb(0, 0, 0)).save(path("ink.pbm")));
    WriteBytes(path("anim.gif"), TwoFrameGif(8, 4));
    // Every sample is 25700, so both halves read 100; deep.pgm therefore expects 100 for ink and
    // paper alike, with tolerance 1 for rounding.
    WriteBytes(path("deep.pgm"), Pgm16(8, 4, 100 * 257));
    // BMP depths as written: 1, 8 and 24 bits.
    auto bmpDepth = [&](const char* name) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray h = f.read(30);
        return int(uchar(h[28]));
    };
    EXPECT_EQ(bmpDepth("mono.bmp"), 1);
    EXPECT_EQ(bmpDepth("indexed.bmp"), 8);
    EXPECT_EQ(bmpDepth("red.bmp"), 24);

    struct Case {
        const char* file;
        int ink;    // grey level of the left half
        int paper;  // of the right half
        int tolerance;
    };
    const Case cases[] = {
        {"alpha.png", 127, 255, 0}, {"clear.png", 255, 255, 0},  // fully transparent ink is paper
        {"mono.bmp", 0, 255, 0},    {"indexed.bmp", 100, 255, 0},
        {"red.bmp", 148, 255, 0},                             // sqrt(255² / 3) = 147.2, rounded up
        {"scan.jpg", 0, 255, 6},    {"anim.gif", 0, 255, 0},  // the first frame only
        {"ink.pbm", 0, 255, 0},     {"deep.pgm", 100, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TLoadedImage img = LoadImageFile(path(c.file));
        ASSERT_TRUE(img.Ok()) << img.Error.toStdString();
        ASSERT_GT(img.Grey.Width, 2);
        const int w = img.Grey.Width;
        // The samples sit one pixel in from each side on row 1. This keeps them inside their half
        // both for the 8-wide images (ink 0..3, paper 4..7) and for the 64-wide JPEG.
        EXPECT_NEAR(img.Grey.At(1, 1), c.ink, c.tolerance);
        EXPECT_NEAR(img.Grey.At(w - 2, 1), c.paper, c.tolerance);
        EXPECT_EQ(img.Picture.size(), QSize(img.Grey.Width, img.Grey.Height));
        // Without the picture only the grey levels come back.
        const TLoadedImage bare = LoadImageFile(path(c.file), false);
        EXPECT_TRUE(bare.Picture.isNull());
        EXPECT_EQ(bare.Grey.Pixels, img.Grey.Pixels);
    }
}

TEST(ImageLoader, OneBitImagesMatchTheirColourConversion) {
    // Bits in both orders, a row length that is not whole bytes, and a
    // colour table whose "white" is grey: every pixel as the full-colour
    // conversion of the same image gives it.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
        // A width of 21 is two whole bytes plus 5 bits per row, which exercises the partial last
        // byte in both bit orders.
        QImage img(21, 3, format);
        img.setColorTable({qRgb(100, 100, 100), qRgb(0, 0, 0)});
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? 1 : 0);
        const TTraceImage grey = GreyLevels(img);
        // The RGB32 conversion serves as the reference that the 1-bit path must reproduce exactly.
        const TTraceImage reference = GreyLevels(img.convertToFormat(QImage::Format_RGB32));
        ASSERT_EQ(grey.Width, 21);
        EXPECT_EQ(grey.Pixels, reference.Pixels) << int(format);
        EXPECT_EQ(grey.At(0, 0), 0);
        EXPECT_EQ(grey.At(1, 0), 100);
        EXPECT_EQ(grey.At(20, 2), 0);
    }
}

TEST(ImageLoader, BuiltInFormatsAreToldByTheirFirstBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage img = HalfInk(QImage::Format_RGB32, qRgb(0, 0, 0));
    // Of these formats, only PNG, BMP, PBM and PGM count as built-in; the JPEG and GIF files do
    // not.
    const struct {
        const char* file;
        const char* format;
        bool builtIn;
    } cases[] = {{"a.png", "PNG", true}, {"a.bmp", "BMP", true},   {"a.pbm", "PBM", true},
                 {"a.pgm", "PGM", true}, {"a.jpg", "JPEG", false}, {"png-named.gif", "GIF", false}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // The GIF is built by hand with TwoFrameGif; every other case is written through
        // QImage::save.
        if (std::strcmp(c.format, "GIF") == 0)
            WriteBytes(path, TwoFrameGif(8, 4));
        else
            ASSERT_TRUE(img.save(path, c.format)) << c.file;
        EXPECT_EQ(IsBuiltInImageFile(path), c.builtIn) << c.file;
    }
    // A path that does not exist is reported as not built-in.
    EXPECT_FALSE(IsBuiltInImageFile(dir.filePath(QStringLiteral("missing.png"))));
}

TEST(ImageLoader, BadFilesGiveTheirMessageAndNoImage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A valid 40 x 40 PNG is encoded in memory so that half its bytes can be written as the
    // truncated cut.png.
    QImage ok(40, 40, QImage::Format_RGB32);
    ok.fill(Qt::black);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        ok.save(&b, "PNG");
    }
    WriteBytes(dir.filePath("text.png"), "this is not an image");
    WriteBytes(dir.filePath("empty.bmp"), QByteArray());
    WriteBytes(dir.filePath("cut.png"), png.left(png.size() / 2));
    // 50,000 x 50,000 is 2,500,000,000 pixels, far past the 16,777,216-pixel limit quoted in the
    // expected message.
    WriteBytes(dir.filePath("huge.png"), PngHeaderOnly(50000, 50000));
    // Qt's own BMP and Netpbm readers refuse these headers without telling
    // the size; the message still gives it.
    WriteBytes(dir.filePath("huge.bmp"), BmpHeaderOnly(50000, 50000));
    WriteBytes(dir.filePath("topdown.bmp"), BmpHeaderOnly(40000, -30000));
    WriteBytes(dir.filePath("wide.pgm"), "P5\n50000 50000\n255\n");
    // This header has comment lines and tab spacing that must be skipped to read the size 70,000 x
    // 300 = 21,000,000 pixels, which is over the limit.
    WriteBytes(dir.filePath("noted.pbm"), "P4 # a scan\n# of a page\n 70000\t300\n");
    // Within what Qt reads but past the tracer's limit: Qt tells the size.
    WriteBytes(dir.filePath("big.pbm"), "P4\n5000 4000\n");

    struct Case {
        const char* file;
        const char* says;
    };
    // missing.png is never written, so it exercises a path that does not exist.
    const Case cases[] = {
        {"text.png", "Cannot read the image"},
        {"empty.bmp", "Cannot read the image"},
        {"cut.png", "Cannot read the image"},
        {"missing.png", "Cannot read the image"},
        {"huge.png", "is too large to import: 50,000 x 50,000 pixels (at most 16,777,216 pixels)."},
        {"huge.bmp", "is too large to import: 50,000 x 50,000 pixels"},
        {"topdown.bmp", "is too large to import: 40,000 x 30,000 pixels"},
        {"wide.pgm", "is too large to import: 50,000 x 50,000 pixels"},
        {"noted.pbm", "is too large to import: 70,000 x 300 pixels"},
        {"big.pbm", "is too large to import: 5,000 x 4,000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        const TLoadedImage img = LoadImageFile(path);
        EXPECT_FALSE(img.Ok());
        EXPECT_TRUE(img.Error.contains(QString::fromLatin1(c.says))) << img.Error.toStdString();
        // Each message also names the file's full path, so the user can tell which file was
        // refused.
        EXPECT_TRUE(img.Error.contains(path)) << img.Error.toStdString();
        // A refused load returns an empty grey image and a null picture, never a partial image.
        EXPECT_EQ(img.Grey.Width, 0);
        EXPECT_TRUE(img.Picture.isNull());
    }
    // An image decoded elsewhere is checked too.
    EXPECT_FALSE(LoadDecodedImage(QImage(), QStringLiteral("x")).Ok());
}

// --- the dialog's settings -----------------------------------------------------------------

TEST(ImportImageModel, ControlsBecomeTracerSettings) {
    // The defaults give what the dialog's preset says.
    const TImportImageModel defaults;
    const TTraceSettings d = defaults.Settings();
    const TTraceSettings want = TTraceSettings::DialogDefaults();
    // The model stores the track bar's position, and the tracer's threshold is its mirror: the
    // dialog's 63 gives 255 - 63 = 192.
    EXPECT_EQ(d.Threshold, 192);
    EXPECT_EQ(d.Threshold, want.Threshold);
    EXPECT_EQ(d.ErodeDilate, 0);
    EXPECT_EQ(d.MinimumPoints, 6);
    EXPECT_EQ(d.MaxErrorDistance, 2);
    EXPECT_EQ(d.MaxQuadraticError, 1);  // 0.75 rounded
    EXPECT_EQ(d.MaxAttempts, 50);
    EXPECT_EQ(d.MaxAngleDifference, 5);
    EXPECT_TRUE(d.BoundByContours);
    EXPECT_EQ(d.Anchor, 6);
    EXPECT_EQ(d.Origin, (TTracePoint{0, 0}));
    EXPECT_EQ(d.Multiplier, 4);
    EXPECT_TRUE(d.IncludeDiagonals && d.RemoveKnees && !d.NegativeImage);
    EXPECT_EQ(d.MaxQuadraticError, want.MaxQuadraticError);
    EXPECT_EQ(TTraceSettings::PasteDefaults().Threshold, 63);

    struct Case {
        const char* what;
        std::function<void(TImportImageModel&)> set;
        std::function<bool(const TTraceSettings&)> check;
    };
    // These cases show halves rounding to even: 0.5 → 0, 1.5 → 2, 2.5 → 2, 10.5 → 10, -3.5 → -4
    // and 6.5 → 6. 0.25 goes to 0, while MaxAngleDifference keeps its fraction.
    const Case cases[] = {
        {"error 0.25", [](auto& m) { m.MaxQuadraticError = 0.25; }, [](auto& s) { return s.MaxQuadraticError == 0; }},
        {"error 0.5", [](auto& m) { m.MaxQuadraticError = 0.5; }, [](auto& s) { return s.MaxQuadraticError == 0; }},
        {"error 1.5", [](auto& m) { m.MaxQuadraticError = 1.5; }, [](auto& s) { return s.MaxQuadraticError == 2; }},
        {"error 2.5", [](auto& m) { m.MaxQuadraticError = 2.5; }, [](auto& s) { return s.MaxQuadraticError == 2; }},
        {"distance 2.5", [](auto& m) { m.MaxErrorDistance = 2.5; }, [](auto& s) { return s.MaxErrorDistance == 2; }},
        {"dilate 3",
         [](auto& m) {
             // Dilate becomes a negative pass count and Erode a positive one in ErodeDilate.
             m.Filter = TImportImageModel::Dilate;
             m.ErodePasses = 3;
         },
         [](auto& s) { return s.ErodeDilate == -3; }},
        {"erode 3",
         [](auto& m) {
             m.Filter = TImportImageModel::Erode;
             m.ErodePasses = 3;
         },
         [](auto& s) { return s.ErodeDilate == 3; }},
        {"no filter keeps passes out", [](auto& m) { m.ErodePasses = 3; }, [](auto& s) { return s.ErodeDilate == 0; }},
        {"track bar 255", [](auto& m) { m.SetTrackBarPosition(255); }, [](auto& s) { return s.Threshold == 0; }},
        {"track bar 0", [](auto& m) { m.SetTrackBarPosition(0); }, [](auto& s) { return s.Threshold == 255; }},
        {"field 100.5 to track bar 100", [](auto& m) { m.SetThresholdField(100.5); },
         [](auto& s) { return s.Threshold == 155; }},
        {"field beyond 255", [](auto& m) { m.SetThresholdField(300); }, [](auto& s) { return s.Threshold == 0; }},
        {"origin rounds",
         [](auto& m) {
             m.X = 10.5;
             m.Y = -3.5;
         },
         [](auto& s) {
             return s.Origin == TTracePoint{10, -4};
         }},
        {"bounding image", [](auto& m) { m.BoundByImage = true; }, [](auto& s) { return !s.BoundByContours; }},
        {"negative", [](auto& m) { m.NegativeImage = true; }, [](auto& s) { return s.NegativeImage; }},
        {"angle keeps decimals", [](auto& m) { m.MaxAngleDifference = 7.25; },
         [](auto& s) { return s.MaxAngleDifference == 7.25; }},
        {"multiplier 2.5", [](auto& m) { m.Multiplier = 2.5; }, [](auto& s) { return s.Multiplier == 2; }},
        {"minimum 6.5", [](auto& m) { m.MinimumPoints = 6.5; }, [](auto& s) { return s.MinimumPoints == 6; }},
        {"attempts 10.5", [](auto& m) { m.MaxAttempts = 10.5; }, [](auto& s) { return s.MaxAttempts == 10; }},
    };
    for (const Case& c : cases) {
        TImportImageModel m;
        c.set(m);
        EXPECT_TRUE(c.check(m.Settings())) << c.what;
    }
    // All nine anchor positions, 0 through 8, reach the settings unchanged.
    for (int anchor = 0; anchor < 9; ++anchor) {
        TImportImageModel m;
        m.Anchor = anchor;
        EXPECT_EQ(m.Settings().Anchor, anchor);
    }
}

// --- dialog and run -----------------------------------------------------------------------------

class ImportImage : public ::testing::Test {
protected:
    // Message boxes, file dialogs and modal dialogs are routed to the scripted members below. This
    // keeps windows from blocking, and each box's text is recorded for checking.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetMessages(&Boxes);
        SetFileDialogs(&Files);
        SetModalDialogs(&Modal);
    }
    // The hook and all three routes are cleared, so a later test never reaches this fixture's
    // members after they are destroyed.
    void TearDown() override {
        SetTraceProgressHook({});
        SetMessages(nullptr);
        SetFileDialogs(nullptr);
        SetModalDialogs(nullptr);
    }
    // A dark ring on white, w x h, in the given grey.
    QString Ring(const char* name, int w, int h, int grey, const char* format = nullptr) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(QColor(grey, grey, grey), std::max(3, w / 12)));
        p.drawEllipse(QRect(w / 5, h / 5, w * 3 / 5, h * 3 / 5));
        p.end();
        const QString path = Dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    static bool WaitIdle(TConvertBitmapToContoursForm& form) {
        // This polls the event loop until the form reports it is no longer busy. It returns false
        // after 20,000 ms.
        return QTest::qWaitFor([&form] { return !form.Busy(); }, 20000);
    }
    // The progress window waits for its outcome, then ends as it was closed.
    void QueueWaitForOutcome() {
        // The handler applies to the next modal dialog shown. dynamic_cast to a reference throws
        // if that dialog is not the progress window.
        Modal.Queue([](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            EXPECT_TRUE(QTest::qWaitFor([&p] { return p.Finished(); }, 30000));
            return p.result();
        });
    }

    QTemporaryDir Dir;
    TScriptedMessages Boxes;
    TScriptedFileDialogs Files;
    TScriptedModalDialogs Modal;
};

TEST_F(ImportImage, DialogControlsLoadPreviewAndGenerate) {
    TConvertBitmapToContoursForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Image"));
    EXPECT_EQ(form.Pages->count(), 3);
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    EXPECT_EQ(form.cbDilateErode->currentText(), QStringLiteral("No filter"));
    // The track bar starts at 63, which the model turns into threshold 192.
    EXPECT_EQ(form.TrackBarThreshold->value(), 63);
    EXPECT_EQ(form.vrcExtendedSpinEditThreshold->Value(), 63);
    EXPECT_FALSE(form.btnGenerate->isEnabled());
    EXPECT_TRUE(form.VrcExtendedSpinEditXValue->text().isEmpty());
    EXPECT_TRUE(form.Anchors[6]->isChecked());
    EXPECT_FALSE(form.cbIncludeDiagonals->isVisibleTo(&form));
    // The strip runs from white at x = 0 to black at x = 199.
    EXPECT_EQ(form.imWhiteBlack->pixmap().toImage().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(form.imWhiteBlack->pixmap().toImage().pixel(199, 0), qRgb(0, 0, 0));

    // Track bar and threshold field in step.
    form.TrackBarThreshold->setValue(200);
    EXPECT_EQ(form.vrcExtendedSpinEditThreshold->Value(), 200);
    // The field is changed with setText, and editingFinished is emitted to push the new value to
    // the track bar.
    form.vrcExtendedSpinEditThreshold->setText(QStringLiteral("17"));
    emit form.vrcExtendedSpinEditThreshold->editingFinished();
    EXPECT_EQ(form.TrackBarThreshold->value(), 17);
    // Track bar 17 gives the threshold 255 - 17 = 238.
    EXPECT_EQ(form.ReadControls().Settings().Threshold, 255 - 17);
    // The track bar is set back to 63 so the previews below use the default threshold.
    form.TrackBarThreshold->setValue(63);

    // Enter does nothing before the first preview.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), 0);
    EXPECT_FALSE(form.isVisible() && form.result() == QDialog::Accepted);

    // Load through the file dialog: the preview follows.
    const QString bmp = Ring("ring.bmp", 120, 90, 0, "BMP");
    // The answer is queued before the click so the scripted file dialog returns this path.
    Files.QueueAnswer(bmp);
    form.Button1->click();
    ASSERT_TRUE(WaitIdle(form));
    ASSERT_EQ(Files.Requests().size(), 1);
    EXPECT_TRUE(Files.Requests()[0].Filter.contains(QStringLiteral("Bitmaps (*.bmp)")));
    EXPECT_TRUE(Files.Requests()[0].Filter.contains(QStringLiteral("*.png")));
    EXPECT_EQ(form.imSource->Image().size(), QSize(120, 90));
    EXPECT_EQ(form.imDest->Image().size(), QSize(120, 90));
    EXPECT_TRUE(form.btnGenerate->isEnabled());
    // The ring's ink is set (black) in the preview, the paper clear.
    EXPECT_EQ(qGray(form.imDest->Image().pixel(60, 90 / 5)), 0);
    EXPECT_EQ(qGray(form.imDest->Image().pixel(60, 45)), 255);

    // A file that is no image: its message, the previous image stays.
    const QString junk = Dir.filePath(QStringLiteral("junk.png"));
    WriteBytes(junk, "junk");
    // LoadImageFrom takes the path directly, so no file dialog is requested.
    form.LoadImageFrom(junk);
    ASSERT_TRUE(WaitIdle(form));
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].contains(junk));
    // After a refused load, the earlier path and the 120-wide source are kept.
    EXPECT_EQ(form.SourcePath(), bmp);
    EXPECT_EQ(form.Source()->Width, 120);
    // An oversized header: refused with its size.
    const QString huge = Dir.filePath(QStringLiteral("huge.png"));
    WriteBytes(huge, PngHeaderOnly(50000, 50000));
    form.LoadImageFrom(huge);
    ASSERT_TRUE(WaitIdle(form));
    ASSERT_EQ(Boxes.Texts().size(), 2);
    EXPECT_TRUE(Boxes.Texts()[1].contains(QStringLiteral("50,000 x 50,000")));
    EXPECT_EQ(form.Source()->Width, 120);

    // A newer preview supersedes an older one: only the last is shown.
    form.TrackBarThreshold->setValue(255);  // threshold 0: only pure black
    form.PreviewImage();
    form.TrackBarThreshold->setValue(0);  // threshold 255: everything but the frame
    form.PreviewImage();
    ASSERT_TRUE(WaitIdle(form));
    // At threshold 0 the white centre would stay clear. A centre of 0 can only come from the later
    // threshold-255 preview.
    EXPECT_EQ(qGray(form.imDest->Image().pixel(60, 45)), 0);
    EXPECT_EQ(qGray(form.imDest->Image().pixel(0, 0)), 255);

    // Enter now presses Generate.
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ImportImage, ClosingWhileLoadingStopsAndJoins) {
    // The 2000 x 2000 image keeps loading and previewing busy when reject follows immediately.
    const QString png = Ring("big.png", 2000, 2000, 0, "PNG");
    for (int i = 0; i < 3; ++i) {
        auto form = std::make_unique<TConvertBitmapToContoursForm>();
        form->LoadImageFrom(png);
        form->PreviewImage();
        // Each form is rejected and destroyed right after starting its work, and this is repeated
        // three times.
        form->reject();
        form.reset();
    }
    // Nothing comes back to a dialog that is gone: its threads were joined
    // as it closed, so whatever they posted is queued now and handled here.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(ImportImage, ImportRunDeliversTracedContours) {
    const QString png = Ring("ring.png", 160, 120, 0, "PNG");
    // The first modal shown is the Import Image form itself. The handler loads the ring through
    // the scripted file dialog, waits for the preview, then presses Generate.
    Modal.Queue([&](QDialog& d) {
        auto& form = dynamic_cast<TConvertBitmapToContoursForm&>(d);
        Files.QueueAnswer(png);
        form.LoadImage();
        EXPECT_TRUE(WaitIdle(form));
        form.btnGenerate->click();
        return form.result();
    });
    QStringList stages;
    std::mutex lock;
    // The hook runs on the tracing worker, so the mutex guards stages against the test thread.
    SetTraceProgressHook([&](const std::string& text, int) {
        std::lock_guard<std::mutex> g(lock);
        stages << QString::fromStdString(text);
    });
    // This queues the second handler, the one for the progress window that follows Generate.
    QueueWaitForOutcome();
    int deliveries = 0;
    TContourList got;
    RunImportImage(nullptr, [&](const TContourList& c) {
        ++deliveries;
        got = c;
    });
    // The recorded order shows the form was shown first and the progress window second.
    EXPECT_EQ(Modal.Shown(), (QStringList{QStringLiteral("ovl::TConvertBitmapToContoursForm"),
                                          QStringLiteral("ovl::TGenerateContoursCancelForm")}));
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(got.Count(), 2);  // the ring's outer and inner outline
    EXPECT_TRUE(stages.contains(QStringLiteral("Calculate Glyph Coordinates")));
    // The same image traced directly gives the same contours.
    const TLoadedImage img = LoadImageFile(png, false);
    // Tracing the grey levels directly with the dialog preset must reproduce exactly what the
    // import delivered.
    const TTraceOutcome direct = TraceBitmap(img.Grey, TTraceSettings::DialogDefaults());
    EXPECT_EQ(direct.Contours, got);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(ImportImage, CancelAtEveryStageDeliversNothing) {
    const QString png = Ring("ring.png", 160, 120, 0, "PNG");
    const TLoadedImage img = LoadImageFile(png, false);
    const char* stages[] = {"Start Generating",
                            "Analyze Image",
                            "Add Borders",
                            "Erode or Dilate",
                            "Retrieving Contours",
                            "Assign Contours",
                            "Remove Unnecessary Points",
                            "Remove Small Contours",
                            "Found The Contour Points",
                            "Remove Useless Points Between On Curve Points",
                            "Remove Useless Points Between Off Curve Points",
                            "Remove Double Points",
                            "Remove Invalid Contours"};
    // Each stage name gets its own gate and its own run, so a cancel is tried at every stage the
    // worker reports.
    for (const char* stage : stages) {
        SCOPED_TRACE(stage);
        // The worker waits at the stage until the window has been cancelled.
        TStageGate gate(stage);
        Modal.Queue([&](QDialog& d) {
            // The handler waits until the worker sits at the stage before touching the window.
            EXPECT_TRUE(gate.WaitReached(20));
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            EXPECT_EQ(p.windowTitle(), QStringLiteral("Generate Contours"));
            // Both Escape on the button and a click are sent. The gate is released only
            // afterwards, so the worker resumes into a run that is already cancelled.
            QTest::keyClick(p.Button1, Qt::Key_Escape);
            p.Button1->click();
            gate.Release();
            return p.result();
        });
        int deliveries = 0;
        RunTrace(nullptr, img.Grey, TTraceSettings::DialogDefaults(), [&](const TContourList&) { ++deliveries; });
        // The worker was joined: whatever it posted is handled here.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(deliveries, 0);
        EXPECT_TRUE(Boxes.Texts().isEmpty());
    }
}

TEST_F(ImportImage, RefusalsShowTheirMessageAndDeliverNothing) {
    // A square near the right edge of a 200 px wide image at multiplier 100
    // reaches about 19,000 units: inside 16 bits, outside the editing area.
    TTraceImage wide(200, 40, 255);
    for (int y = 10; y < 30; ++y)
        for (int x = 170; x < 190; ++x)
            wide.At(x, y) = 0;
    TTraceSettings s = TTraceSettings::DialogDefaults();
    s.Multiplier = 100;
    // With BoundByContours off, the image bounds the result, so even the blank margin counts
    // toward the extent.
    s.BoundByContours = false;
    int deliveries = 0;
    auto count = [&](const TContourList&) { ++deliveries; };
    QueueWaitForOutcome();
    RunTrace(nullptr, wide, s, count);
    EXPECT_EQ(deliveries, 0);
    // The refusal shows exactly one box, with the text checked below.
    EXPECT_EQ(Boxes.Texts(), QStringList{OutsideEditingAreaMessage()});
    EXPECT_EQ(OutsideEditingAreaMessage(),
              QStringLiteral("The result would lie outside the editing area (-16384 to 16383 units). "
                             "Nothing was changed."));

    // A Failed outcome: beyond the glyph's 16-bit limits.
    Boxes.Clear();
    // The bar runs from x 5 to 394. At multiplier 100 it spans about 39,500 units, more than 16
    // bits can hold.
    TTraceImage long_bar(400, 20, 255);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 395; ++x)
            long_bar.At(x, y) = 0;
    QueueWaitForOutcome();
    RunTrace(nullptr, long_bar, s, count);
    EXPECT_EQ(deliveries, 0);
    // Only the number of messages is checked for the Failed outcome, not its text.
    ASSERT_EQ(Boxes.Texts().size(), 1);

    // No contour at all: nothing, no message.
    Boxes.Clear();
    QueueWaitForOutcome();
    // An all-white 30 x 30 image has no ink, so no contour is found.
    RunTrace(nullptr, TTraceImage(30, 30, 255), TTraceSettings::DialogDefaults(), count);
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(ImportImage, PastedBitmapTracesWithThePastePreset) {
    // Ink of grey 100 is lighter than the paste threshold 63: nothing.
    const QString path = Ring("grey.png", 120, 90, 100, "PNG");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QMimeData data;
    // The raw PNG bytes are offered under the image/png type, as an encoded clipboard image.
    data.setData(QStringLiteral("image/png"), f.readAll());
    int deliveries = 0;
    TContourList got;
    auto take = [&](const TContourList& c) {
        ++deliveries;
        got = c;
    };
    QueueWaitForOutcome();
    // true means the data was taken as a bitmap paste, even though the paste preset traced
    // nothing.
    EXPECT_TRUE(TraceClipboardBitmap(nullptr, &data, take));
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    // The dialog's threshold 192 traces it.
    QueueWaitForOutcome();
    // Under the dialog threshold of 192, grey 100 counts as ink, so the ring's two outlines
    // appear.
    RunTrace(nullptr, LoadImageFile(path, false).Grey, TTraceSettings::DialogDefaults(), take);
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(got.Count(), 2);

    // Black ink pasted as a decoded image only is traced as well.
    QMimeData decoded;
    QImage black(120, 90, QImage::Format_RGB32);
    black.fill(Qt::white);
    QPainter(&black).fillRect(30, 20, 40, 40, Qt::black);
    // Only decoded image data is offered, with no encoded bytes. The 40 x 40 square yields one
    // outline.
    decoded.setImageData(black);
    QueueWaitForOutcome();
    EXPECT_TRUE(TraceClipboardBitmap(nullptr, &decoded, take));
    EXPECT_EQ(deliveries, 2);
    EXPECT_EQ(got.Count(), 1);
    // Bytes that are no image: the message, nothing traced.
    QMimeData broken;
    broken.setData(QStringLiteral("image/bmp"), "BMnonsense");
    // No progress-window handler is queued for the broken bytes. The call still returns true,
    // shows one message and delivers nothing.
    EXPECT_TRUE(TraceClipboardBitmap(nullptr, &broken, take));
    EXPECT_EQ(Boxes.Texts().size(), 1);
    // Text only: not a bitmap paste.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text is not a bitmap paste, so the call returns false and the delivery count stays at
    // 2.
    EXPECT_FALSE(TraceClipboardBitmap(nullptr, &text, take));
    EXPECT_EQ(deliveries, 2);
}

}  // namespace
}  // namespace ovl::test
