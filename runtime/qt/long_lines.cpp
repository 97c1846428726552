// A locked box's text, its long paragraphs shown whole.

#include "runtime/qt/long_lines.h"

#include "runtime/qt/text.h"

#include <QPlainTextEdit>
#include <QTextOption>

namespace rt::qt {

namespace {

// Word wrap looks for a word's end from the start of each line it breaks, so a run with
// no blank costs time that grows with the square of its length (a megabyte of runs of
// 2,000 took 1.8 s, of 200 0.56 s); a text with a longer run is wrapped anywhere instead,
// which stays linear.
constexpr qsizetype kLongRun = 200;

bool hasLongRun(QStringView text)
{
    qsizetype run = 0;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun)
            return true;
    }
    return false;
}

}

QString withNewlines(const String& shown)
{
    QString text = toQt(shown);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void showWhole(QPlainTextEdit* area, const String& shown)
{
    const QString text = withNewlines(shown);
    area->setWordWrapMode(hasLongRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setPlainText(text);
}

}
