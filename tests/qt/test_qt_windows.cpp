// What only the Qt back end shows: the window flags and attributes the platform reads,
// the window icon, the pictures as painted, and the widgets behind texts.
#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/qt/pictures.h"
#include "runtime/testing/qt/testing_qt.h"
#include "runtime/testing/testing.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "tests/support/support.h"
#include "wizard/fmorvaline.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using rt::testing::Session;
using rt::testing::widget;

TEST(QtWindows, TheWizardIsADialogWithACloseBoxAndTheProgramsIcon)
{
    Session session;
    auto w = session.start<FMorvaline>();
    QWidget* window = widget(*w);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    // Of fixed size: the window manager is told so, and the user cannot resize it.
    EXPECT_EQ(window->minimumSize(), QSize(312, 213));
    EXPECT_EQ(window->maximumSize(), QSize(312, 213));
}

// The message area shows its vertical scroll bar even when the text fits.
TEST(QtWindows, TheMessageAreaAlwaysHasItsVerticalScrollBar)
{
    Session session;
    auto w = session.start<FMorvaline>();
    auto* area = qobject_cast<QPlainTextEdit*>(widget(w->Text));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

// A label draws its caption on one line from its top-left corner.
TEST(QtWindows, ALabelDrawsItsCaptionOnOneLineFromTheTopLeft)
{
    Session session;
    test::Wizard wizard(session);
    wizard.enter(); // "Nom :", half the label's width
    QWidget* label = widget(wizard.w->Label);
    ASSERT_NE(label, nullptr);
    const QImage shown = label->grab().toImage();
    const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
    QRect ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const QFontMetrics metrics(label->font());
    EXPECT_LE(ink.left(), 2);
    EXPECT_LE(ink.bottom(), metrics.ascent()); // on the first line's baseline: no descender in it
    EXPECT_LE(ink.height(), metrics.height()); // one line
    EXPECT_GE(ink.width(), metrics.horizontalAdvance(QStringLiteral("Nom :")) - 4);
}

TEST(QtWindows, SpritesAreBorderlessUnmanagedAndNeverFocused)
{
    Session session;
    const std::shared_ptr<rt::Form> forms[] = { rt::New<FImage>(), rt::New<FImage2>() };
    for (const auto& form : forms) {
        form->Show();
        QWidget* window = widget(*form);
        ASSERT_NE(window, nullptr); // offscreen, the widget path: the X11 one needs a server
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(window->windowType(), Qt::Window);
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint)); // no task-bar entry
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    }
}

TEST(QtWindows, SpritesShowTheirPictureFromTheTopLeftCorner)
{
    Session session;
    struct Case {
        const char* resource;
        std::shared_ptr<rt::Form> form;
    };
    const Case cases[]
        = { { ":/morvaline/FImage.gif", rt::New<FImage>() }, { ":/morvaline/FImage2.gif", rt::New<FImage2>() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        const QImage picture(QString::fromUtf8(c.resource));
        ASSERT_FALSE(picture.isNull());
        c.form->Show();
        const QImage shown = widget(*c.form)->grab().toImage();
        ASSERT_EQ(shown.size(), widget(*c.form)->size());
        QSet<QRgb> colours;
        int mismatched = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                colours.insert(shown.pixel(x, y));
                mismatched += shown.pixel(x, y) != picture.pixel(x, y);
            }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(colours.size(), 16); // a picture, not a flat background
    }
}

TEST(QtWindows, TheStopWindowIsBorderlessListedAndNotKeptOnTop)
{
    Session session;
    auto fin = rt::Shared<Fin>();
    fin->Show();
    QWidget* window = widget(*fin);
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(window->windowType(), Qt::Window); // not a tool window: it is listed
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    auto* label = qobject_cast<QLabel*>(widget(fin->Label1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->parentWidget(), window);
}

TEST(QtWindows, LabelsArePlainTextNeverMarkup)
{
    Session session;
    auto w = session.start<FMorvaline>();
    w->Label.Caption = u"<b>x</b> & y";
    auto* label = qobject_cast<QLabel*>(widget(w->Label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>x</b> & y"));
}

// The message area is a plain-text document: a lone CR or LF in a name is no paragraph.
TEST(QtWindows, TheSummaryIsSixParagraphsWhateverTheName)
{
    for (const rt::String& name : { rt::String(u"un\rdeux"), rt::String(u"un\ndeux") }) {
        SCOPED_TRACE(test::utf8(name));
        Session session;
        test::Wizard wizard(session);
        wizard.toSummary(name, {}, {}, true);
        ASSERT_EQ(wizard.step(), 4);
        auto* area = qobject_cast<QPlainTextEdit*>(widget(wizard.w->Text));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->document()->blockCount(), 6);
    }
}

// The box stands over the active window, which owns it, and its text goes to the screen
// as plain text: markup in it is shown, not applied.
TEST(QtWindows, TheMessageBoxIsOverTheActiveWindowAndShowsItsTextAsPlainText)
{
    Session session;
    auto w = session.start<FMorvaline>();
    const rt::String text = u"<b>Desole</b> &amp; <i>x</i>";
    QLabel* shown = nullptr;
    QWidget* owner = nullptr;
    session.whileNextBoxIsUp([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            owner = box->parentWidget();
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == QString::fromStdU16String(text) && label->isVisible()
                    && label->textFormat() == Qt::PlainText)
                    shown = label;
        }
    });
    session.dispatch([&] { rt::MsgBox(text, rt::vbExclamation, u"Information"); });
    ASSERT_EQ(session.messages().size(), 1u);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(owner, widget(*w));
}

// A picture is its GIF's first image, not the GIF's larger logical screen (320 x 200):
// one decoded copy that size, and one of the size times the scale.
TEST(QtWindows, APictureIsItsGifsImage)
{
    Session session;
    rt::qt::Pictures pictures;
    EXPECT_EQ(pictures.picture("FImage").size(), QSize(122, 104));
    EXPECT_EQ(pictures.picture("FImage2").size(), QSize(98, 104));
    EXPECT_EQ(pictures.picture("FImage", 1.5).size(), QSize(183, 156));
    // Scaled smoothly: blends of neighbouring colours, not the picture's colours only.
    const QImage own = pictures.picture("FImage").toImage();
    const QImage scaled = pictures.picture("FImage", 1.5).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            colours.insert(own.pixel(x, y));
    int blends = 0;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            blends += !colours.contains(scaled.pixel(x, y));
    EXPECT_GT(blends, scaled.width() * scaled.height() / 20);
}

// An ampersand in a button's caption is text, not the mark of a keyboard shortcut.
TEST(QtWindows, AnAmpersandInAButtonsCaptionIsNoShortcut)
{
    Session session;
    auto w = session.start<FMorvaline>();
    w->Suiv.Caption = u"Oui & Non";
    auto* button = qobject_cast<QPushButton*>(widget(w->Suiv));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
    w->Suiv.Caption = u"&Oui";
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
}

// Qt's own editing menus speak French like every other text of the program, whatever the
// desktop's language: the entries of the menu that a right-click opens, as shown (no
// mnemonic mark, no shortcut).
TEST(QtWindows, TheEditingMenusAreFrench)
{
    Session session;
    test::Wizard wizard(session);
    wizard.enter(); // the name's step: the input box is shown
    struct Case {
        const char* name;
        QWidget* under; // where the pointer is
        QStringList shown;
    };
    auto* area = qobject_cast<QPlainTextEdit*>(widget(wizard.w->Text));
    QWidget* input = widget(wizard.w->TextSaisie);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(input, nullptr);
    const Case cases[] = {
        { "the message area", area->viewport(), { "Copier", "Tout sélectionner" } },
        { "the input box", input,
            { "Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Tout sélectionner" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the window, as the platform delivers a click: Qt makes the menu's event of it.
        QWidget* window = c.under->window();
        ASSERT_NE(window->windowHandle(), nullptr);
        QTest::mouseClick(
            window->windowHandle(), Qt::RightButton, Qt::NoModifier, c.under->mapTo(window, c.under->rect().center()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                shown << action->text().section(u'\t', 0, 0).remove(u'&');
        EXPECT_EQ(shown.join(u" | ").toStdString(), c.shown.join(u" | ").toStdString());
        menu->close();
    }
}
