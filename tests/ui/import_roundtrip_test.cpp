// Traced and dragged contours end to end in the main window, offscreen, on
// copies of real fonts: Import Image into a glyph of DejaVu Sans (a BMP,
// then a PNG, through the scripted file dialog, Preview and Generate),
// undone and redone, saved and read back by ots-sanitize and FreeType; and
// the heart of the built-in samples dropped from the Samples strip onto an
// editor of a new font from the symbol template (2048 units per em).
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "app/commands/editor_commands.h"
#include "app/samples_strip.h"
#include "editor/empty_glyph_form.h"
#include "editor/glyph_edit_form.h"
#include "font/glyf.h"
#include "font/glyph_records.h"
#include "font/templates.h"
#include "outside_tools.h"
#include "samples_hover.h"
#include "trace/generate_contours.h"
#include "trace/import_image_dialog.h"

using namespace ovl;
using namespace ovl::test;

namespace {

class TracedIntoFont : public UiFixture {
protected:
    // Opens the editor of the glyph named `name` of the font at path.
    void OpenEditor(const QString& path, const QString& name) {
        Form->Files().OpenFontFile(path);
        TMDIChild* o = Form->CurrentOverview();
        ASSERT_NE(o, nullptr);
        Glyph = GlyphNamed(o, name);
        ASSERT_GT(Glyph, 0);
        E = OpenFittedEditor(*Form, o, Glyph);
        ASSERT_NE(E, nullptr);
    }
    int Contours() const { return int(E->Outline().Outline()->endPoints.size()); }
    QString UndoText() const { return FindCommand(*Form, QStringLiteral("EditUndoItem"))->text(); }
    void Trigger(const char* command) { FindCommand(*Form, QString::fromLatin1(command))->trigger(); }

    // A scan of a bold ring with a bar through it, ink black on white.
    QString Scan(const QString& name, const char* format) {
        QImage img(300, 220, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 24));
        p.drawEllipse(QRect(50, 30, 200, 160));
        p.fillRect(140, 10, 20, 200, Qt::black);
        p.end();
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }

    // Contours > Import Image with `path`: loaded through the file dialog,
    // previewed, generated; the progress window waits for the outcome.
    void ImportImage(const QString& path) {
        Modal.Queue([this, path](QDialog& d) {
            auto& form = dynamic_cast<TConvertBitmapToContoursForm&>(d);
            Dialogs.QueueAnswer(path);
            form.LoadImage();
            EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.Busy(); }, 20000));
            form.PreviewImage();
            EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.Busy(); }, 20000));
            EXPECT_TRUE(form.btnGenerate->isEnabled());
            form.btnGenerate->click();
            return form.result();
        });
        Modal.Queue([](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            EXPECT_TRUE(QTest::qWaitFor([&p] { return p.Finished(); }, 30000));
            return p.result();
        });
        // Returns once the outcome has reached the editor.
        Trigger("ContoursImportImageItem");
    }

    int Glyph = 0;
    TGlyphEditForm* E = nullptr;
};

TEST_F(TracedIntoFont, ImportImageTwiceUndoRedoAndSaveWhatOutsideToolsRead) {
    Settings().BackupOriginal = false;
    const QString path = CopyOfDejaVu(QStringLiteral("import-roundtrip.ttf"));
    const QString original = Dir.filePath(QStringLiteral("original.ttf"));
    ASSERT_TRUE(QFile::copy(path, original));
    OpenEditor(path, QStringLiteral("o"));
    ASSERT_EQ(Contours(), 2);
    const Bytes opened = OutlineBytes(E);

    // The ring with its bar traces as three outlines: outside, and the two
    // halves of the hole.
    ImportImage(Scan(QStringLiteral("scan.bmp"), "BMP"));
    EXPECT_EQ(Contours(), 5);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Add converted bitmap"));
    const Bytes afterBmp = OutlineBytes(E);
    ImportImage(Scan(QStringLiteral("scan.png"), "PNG"));
    EXPECT_EQ(Contours(), 8);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Add converted bitmap"));
    const Bytes afterPng = OutlineBytes(E);
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QStringLiteral(" | ")).toStdString();

    // One history level each: two undos give the very bytes opened, two
    // redos the traced state again.
    Trigger("EditUndoItem");
    EXPECT_EQ(OutlineBytes(E), afterBmp);
    Trigger("EditUndoItem");
    EXPECT_EQ(OutlineBytes(E), opened);
    Trigger("EditRedoItem");
    Trigger("EditRedoItem");
    EXPECT_EQ(OutlineBytes(E), afterPng);

    Form->Files().FileSaveItemClick();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QStringLiteral(" | ")).toStdString();
    const std::set<std::string> fresh = NewOtsMessages(original, path);
    EXPECT_TRUE(fresh.empty()) << *fresh.begin();
    EXPECT_EQ(FreeTypeErrors(path), QStringList{});
    // FreeType finds the eight outlines in the glyph (its ids count from 0).
    QProcess ft;
    ft.start(QStringLiteral(OVALIN_FT_OUTLINES), {path});
    ft.waitForFinished(120000);
    QString line;
    for (const QString& l : QString::fromUtf8(ft.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("u ")) && l.section(QLatin1Char(' '), 1, 1).toInt() == Glyph - 1)
            line = l;
    EXPECT_TRUE(line.contains(QStringLiteral(" c 8 "))) << line.left(200).toStdString();
}

// The strip's drag source, for a drop made by hand.
QObject* StripImage = nullptr;

TEST_F(TracedIntoFont, HeartDroppedOnANewSymbolFontIsScaledInOneStep) {
    // A new font from the symbol template has 2048 units per em, the
    // built-in samples 1000. Its last glyph is empty: drawn in as simple.
    TMDIChild* o = Form->Files().NewFont(TTemplateKind::Symbol);
    ASSERT_NE(o, nullptr);
    Glyph = o->Document()->NumGlyphs();
    ASSERT_EQ(o->Document()->Glyf->Kind(Glyph), GlyphEmpty);
    Modal.Queue([](QDialog& d) {
        auto* ask = qobject_cast<TEmptyGlyphForm*>(&d);
        EXPECT_NE(ask, nullptr);
        if (ask)
            ask->SimpleButton()->click();
        return int(QDialog::Accepted);
    });
    E = OpenFittedEditor(*Form, o, Glyph);
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->Document().HasHead());
    ASSERT_EQ(E->Document().Head->unitsPerEm, 2048);
    const int before = Contours();
    const Bytes opened = OutlineBytes(E);
    const std::size_t pointsBefore = E->Outline().Outline()->points.size();

    TSamplesStrip* strip = Form->SamplesStrip();
    ASSERT_NE(strip, nullptr);
    const TFTfont& samples = *strip->SamplesFont();
    const int heart = 9;
    TGlyphSimpleData scratch;
    const TGlyphSimpleData* shape = samples.Glyf->Outline(heart, scratch);
    ASSERT_NE(shape, nullptr);
    HoverSample(*strip, heart);
    QWidget* image = strip->SamplesImagePresentation;
    ASSERT_EQ(strip->HoveredSample(), heart - 1);
    std::unique_ptr<QMimeData> mime(strip->SampleMimeData());
    ASSERT_TRUE(mime);

    StripImage = image;
    auto* saved = TGlyphEditForm::DragSourceOf;
    TGlyphEditForm::DragSourceOf = [](const QDropEvent*) { return StripImage; };
    QWidget* area = E->EditingArea();
    const QPointF where(area->width() / 2, area->height() / 2);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    TGlyphEditForm::DragSourceOf = saved;
    EXPECT_TRUE(drop.isAccepted());

    // The heart's contours, its points scaled by 2.048 (a shift aside).
    const TGlyphSimpleData& now = *E->Outline().Outline();
    ASSERT_EQ(Contours(), before + int(shape->endPoints.size()));
    ASSERT_EQ(now.points.size(), pointsBefore + shape->points.size());
    const double dx = now.points[pointsBefore].x - shape->points[0].x * 2.048;
    const double dy = now.points[pointsBefore].y - shape->points[0].y * 2.048;
    for (std::size_t i = 0; i < shape->points.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& p = now.points[pointsBefore + i];
        EXPECT_NEAR(p.x, shape->points[i].x * 2.048 + dx, 1.0);
        EXPECT_NEAR(p.y, shape->points[i].y * 2.048 + dy, 1.0);
        EXPECT_EQ(p.onCurve, shape->points[i].onCurve);
    }
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Drag Sample"));
    Trigger("EditUndoItem");
    EXPECT_EQ(OutlineBytes(E), opened);
    EXPECT_EQ(Contours(), before);
}

}  // namespace
