// A locked box's text with its long paragraphs cut into their screen lines, one block each.

#include "runtime/qt/long_lines.h"

#include "runtime/qt/text.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <vector>

namespace rt::qt {

namespace {

// A paragraph this long is broken into its screen lines here, one block each: the box
// then lays out only the lines in view, where Qt would lay out the whole paragraph, at
// a cost that grows with the square of its length when it has no blank to break at.
constexpr qsizetype kLongParagraph = 2000;

}

QString withNewlines(const String& shown)
{
    QString text = toQt(shown);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void showLines(QPlainTextEdit* area, const String& shown)
{
    const QString text = withNewlines(shown);
    if (text.size() <= kLongParagraph) {
        area->setPlainText(text);
        return;
    }
    const QFontMetricsF metrics(area->font());
    // The width the box's lines get, a little less so that no line wraps again.
    const qreal width = area->width() - area->verticalScrollBar()->sizeHint().width() - 2 * area->frameWidth()
        - 2 * area->document()->documentMargin() - 4;
    auto advance = [&](QStringView piece) { return metrics.horizontalAdvance(piece.toString()); };
    QString out;
    out.reserve(text.size() + text.size() / 16);
    std::vector<int> continued; // blocks that go on from the one before
    int block = 0;
    for (QStringView paragraph : QStringView(text).split(QLatin1Char('\n'))) {
        if (block)
            out += QLatin1Char('\n');
        ++block;
        if (paragraph.size() <= kLongParagraph) {
            out += paragraph;
            continue;
        }
        qsizetype start = 0, blank = -1;
        qreal used = 0;
        for (qsizetype i = 0; i < paragraph.size();) {
            const qsizetype n
                = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() && paragraph[i + 1].isLowSurrogate() ? 2
                                                                                                                  : 1;
            const qreal w = n == 1 ? metrics.horizontalAdvance(paragraph[i]) : advance(paragraph.mid(i, n));
            if (used + w > width && i > start) {
                // At the last blank, as word wrap does, or where the line is full.
                const qsizetype end = blank > start ? blank + 1 : i;
                out += paragraph.mid(start, end - start);
                out += QLatin1Char('\n');
                continued.push_back(block++);
                start = end;
                blank = -1;
                used = end < i ? advance(paragraph.mid(end, i - end)) : 0;
            }
            if (paragraph[i] == QLatin1Char(' '))
                blank = i;
            used += w;
            i += n;
        }
        out += paragraph.mid(start);
    }
    area->setPlainText(out);
    size_t next = 0;
    int number = 0;
    for (QTextBlock b = area->document()->begin(); b.isValid() && next < continued.size(); b = b.next(), ++number) {
        if (number == continued[next]) {
            b.setUserState(kContinuedLine);
            ++next;
        }
    }
}

}
