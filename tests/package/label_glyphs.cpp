// Draws the main window's label as the desktop program does, on the offscreen platform, and
// tells whether each of its characters has a glyph in the fonts that fontconfig offers: a
// character drawn with the missing glyph, or drawn exactly as a character that no font has,
// is a box. Saves the label's picture to the file given. Exit status 0 when every character
// has its glyph, 1 when some are boxes, 2 for wrong usage.

#include "app/my_form.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <iostream>

namespace {

// `text` in `font`, black on white, with room around it.
QImage drawn(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height(),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(metrics.height() / 2, metrics.height() / 2 + metrics.ascent()), text);
    return image;
}

// The families that draw `text` in `font`, and whether any character gets the missing glyph.
bool usesMissingGlyph(const QString& text, const QFont& font, QStringList& families)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool missing = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (!families.contains(run.rawFont().familyName()))
            families.append(run.rawFont().familyName());
        for (const quint32 glyph : run.glyphIndexes())
            missing = missing || glyph == 0;
    }
    return missing;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: label-glyphs PICTURE.png\n";
        return 2;
    }

    Korvane::MyForm form;
    auto* label = form.findChild<QLabel*>(QStringLiteral("label1"));
    if (!label) {
        std::cerr << "label-glyphs: the main window has no label1\n";
        return 2;
    }
    if (!label->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "label-glyphs: cannot save " << argv[1] << '\n';
        return 2;
    }

    const QString text = label->text();
    const QFont font = label->font();
    // Plane 16's last private use character: no font draws it.
    const QImage box = drawn(QString::fromUcs4(U"\U0010FFFD", 1), font);
    QStringList families;
    QString boxes;
    int characters = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        ++characters;
        if (usesMissingGlyph(QString(c), font, families) || drawn(QString(c), font) == box)
            boxes += c;
    }
    std::cout << "label \"" << text.toStdString() << "\" in "
              << QFontInfo(font).family().toStdString() << ", drawn with "
              << families.join(QStringLiteral(", ")).toStdString() << ": ";
    if (boxes.isEmpty()) {
        std::cout << "all " << characters << " characters have their glyphs\n";
        return 0;
    }
    std::cout << boxes.size() << " of " << characters << " characters are boxes ("
              << boxes.toStdString() << ")\n";
    return 1;
}
