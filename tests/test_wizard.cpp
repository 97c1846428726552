/*
 * Walks the installation wizard, FMorvaline, through its steps as a user would and checks its
 * texts, its input rules and how it ends. Etape holds the step: 0 is the welcome, 1 the name, 2
 * the penguin count, 3 the loukoum count and 4 the summary. Going on to the next step reads the
 * answer just given, so a typed value reaches Nom, NbImage or NbImage2 only then, and the counts
 * are clamped on entering step 4. The fixture starts a wizard for each test and sends keys to
 * whichever widget has the focus; tests that need several runs make their own sessions.
 */
#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "tests/support.h"
#include "wizard/fmorvaline.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using test::summary;
using test::qt;
using test::CRLF;

using rt::String;

namespace {

// Expected texts are written out in full and compared character by character, so spelling, spaces
// and line breaks all count, even the space before "Combien" below.
const String Welcome = u"Bienvenu dans \"Morvaline\" le nouveau logiciel Vastrel Software, nous vous remercions "
                       u"d'avoir choisi ce programme qui, nous l'espérons, vous satisfera grandement."
    + CRLF + CRLF + u"Pour commencer l'installation, cliquez sur suivant.";
const String NameQuestion = u"Tout d'abord, entrez votre nom.";
const String PenguinText = u"Le pingouin est un oiseau palmipède à ailes très courtes des régions arctiques." + CRLF
    + CRLF + u" Combien en voulez-vous ?";
const String LoukoumText = u"Le loukoum est une confiserie orientale faite de pâte sucrée parfumée aux amandes, à la "
                           u"pistache etc."
    + CRLF + CRLF + u" Combien en voulez-vous ?";

class Wizard : public testing::Test {
protected:
    void SetUp() override { w = session.start<FMorvaline>(); }

    QWidget* window() { return rt::testing::widget(*w); }
    // Asks the window for its focus widget, not the application, so that it works even when the
    // window is not the active one. Look it up again for each key, since a step can move the
    // focus.
    QWidget* focused() { return window()->focusWidget() ? window()->focusWidget() : window(); }
    void press(Qt::Key key) { QTest::keyClick(focused(), key); }
    void type(const QString& text) { QTest::keyClicks(focused(), text); }
    // Replaces the input's text as a user would: select all, then type.
    void retype(const QString& text)
    {
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        // Typing an empty string sends no key and would leave the old text selected but in place,
        // so clearing takes a Delete.
        if (text.isEmpty())
            QTest::keyClick(focused(), Qt::Key_Delete);
        else
            type(text);
    }
    // Through the summary with these answers.
    void answer(const QString& name, const QString& penguins, const QString& loukoums)
    {
        // Needs a wizard at the welcome with no name given yet. The name box starts empty and is
        // simply typed into, while the count boxes come filled with 10 and 5 and must be replaced.
        // An empty answer would disable Suiv and leave the wizard at that step.
        press(Qt::Key_Return);
        type(name);
        press(Qt::Key_Return);
        retype(penguins);
        press(Qt::Key_Return);
        retype(loukoums);
        press(Qt::Key_Return);
    }
    String message() { return w->Text.Text; }
    QString shownMessage() { return qobject_cast<QPlainTextEdit*>(rt::testing::widget(w->Text))->toPlainText(); }
    QPushButton* button(rt::CommandButton& b) { return qobject_cast<QPushButton*>(rt::testing::widget(b)); }
    QLineEdit* input() { return qobject_cast<QLineEdit*>(rt::testing::widget(w->TextSaisie)); }
    int step() { return w->Etape.integer(); }

    // Declared before w, so that it is destroyed after it: the test's pointer to the form is
    // released while the session still exists.
    rt::testing::Session session;
    std::shared_ptr<FMorvaline> w;
};

}

TEST_F(Wizard, OpensCentredOnTheWelcomeText)
{
    EXPECT_EQ(message(), Welcome);
    // toPlainText() separates lines with "\n" alone, whereas the form's text uses CRLF.
    EXPECT_EQ(shownMessage(), qt(Welcome).replace("\r\n", "\n"));
    EXPECT_EQ(window()->windowTitle(), "Morvaline");
    EXPECT_EQ(window()->size(), QSize(312, 213));
    QRect frame = window()->frameGeometry();
    // The screen is 1280 x 1024. The tolerance allows for rounding: a frame 312 pixels wide
    // starting at 484 ends at 795, and QRect::center gives 639, not 640.
    EXPECT_NEAR(frame.center().x(), 640, 1);
    EXPECT_NEAR(frame.center().y(), 512, 1);
    EXPECT_FALSE(w->TextSaisie.Visible);
    EXPECT_EQ(focused(), button(w->Suiv));
    EXPECT_EQ(button(w->Suiv)->text(), "Suivant >>");
    EXPECT_EQ(button(w->Annuler)->text(), "Annuler");
    EXPECT_EQ(button(w->Suiv)->geometry(), QRect(104, 184, 97, 25));
    EXPECT_EQ(input()->geometry(), QRect(72, 152, 233, 19));
    EXPECT_FALSE(window()->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window()->windowIcon().isNull());
}

TEST_F(Wizard, TabOrderFollowsTheDesign)
{
    press(Qt::Key_Return); // step 1: the input is shown
    // Tab skips disabled widgets, and Suiv is disabled while the name is empty.
    type("Ana");
    rt::testing::widget(w->Text)->setFocus();
    const QWidget* expected[] = { button(w->Suiv), input(), button(w->Annuler), rt::testing::widget(w->Text) };
    for (const QWidget* next : expected) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
}

TEST_F(Wizard, WalksFromWelcomeToSummary)
{
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(message(), NameQuestion);
    EXPECT_EQ(w->Label.Caption.get(), u"Nom :");
    EXPECT_TRUE(input()->isVisible());
    EXPECT_EQ(focused(), input());
    EXPECT_FALSE(w->Suiv.Enabled);

    type("Ana");
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(w->Nom, u"Ana");
    EXPECT_EQ(message(), PenguinText);
    EXPECT_EQ(w->Label.Caption.get(), u"Quantité :");
    EXPECT_EQ(input()->text(), "10");
    EXPECT_TRUE(w->Suiv.Enabled);

    // Return alone accepts the 10 offered; the box is then filled again for the next question.
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(message(), LoukoumText);
    EXPECT_EQ(input()->text(), "5");

    press(Qt::Key_Return);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(message(), summary(u"Ana", u"10", u"5"));
    EXPECT_FALSE(w->TextSaisie.Visible);
    EXPECT_EQ(w->TextSaisie.Text.get(), u"5"); // hidden, keeps its text
    EXPECT_EQ(w->Label.Caption.get(), u"");
    EXPECT_EQ(button(w->Suiv)->text(), "Oui");
    EXPECT_EQ(button(w->Annuler)->text(), "Non");
    EXPECT_EQ(focused(), button(w->Suiv));
    EXPECT_TRUE(session.messages().empty());
}

TEST_F(Wizard, NextIsEnabledExactlyWhileTheInputIsNotEmpty)
{
    press(Qt::Key_Return);
    press(Qt::Key_Return); // disabled: nothing happens
    EXPECT_EQ(step(), 1);
    type("a");
    EXPECT_TRUE(w->Suiv.Enabled);
    press(Qt::Key_Backspace);
    EXPECT_FALSE(w->Suiv.Enabled);
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 1);
    // The rule is about length, not content: two spaces are enough to enable Suiv.
    type("  ");
    EXPECT_TRUE(w->Suiv.Enabled);
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(w->Nom, u"  "); // nothing trimmed
    retype("");
    EXPECT_FALSE(w->Suiv.Enabled);
    press(Qt::Key_Return);
    EXPECT_EQ(step(), 2);
}

TEST_F(Wizard, CountsAreReadAndClampedAtTheSummary)
{
    // Input is typed with a point, but the summary shows a fraction with the system's separator,
    // so the expected text is built from it.
    const String point(1, rt::DecimalSeparator());
    struct Case {
        QString penguins, loukoums;
        String shownPenguins, shownLoukoums;
    };
    // Leading spaces are skipped and reading stops at the first character that fits no number:
    // "12abc" gives 12 and "abc" gives 0. Penguins keep their fraction, while loukoums are
    // rounded, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Both end up
    // between 0 and 50, even for values beyond the 16-bit range or too large for a double.
    const Case cases[] = {
        { "abc", "abc", u"0", u"0" },
        { "2.5", "2.5", u"2" + point + u"5", u"2" },
        { "-3", "3.5", u"0", u"4" },
        { "1000", "0.5", u"50", u"0" },
        { "50.5", "-7", u"50", u"0" },
        { "0.25", "99", u"0" + point + u"25", u"50" },
        { "1e999", "1e999", u"50", u"50" },
        { "-1e999", "-1e999", u"0", u"0" },
        { "  12", "40000", u"12", u"50" },
        { "-0", "-40000", u"0", u"0" },
        { "1e1", "32767.5", u"10", u"50" },
        { "12abc", "-32768.5", u"12", u"0" },
    };
    for (const Case& c : cases) {
        // A fresh program for each case; the name hides the fixture's session, whose own wizard
        // stays at the welcome.
        rt::testing::Session session;
        auto wizard = session.start<FMorvaline>();
        auto* window = rt::testing::widget(*wizard);
        auto focusedWidget = [&] { return window->focusWidget(); };
        QTest::keyClick(focusedWidget(), Qt::Key_Return);
        QTest::keyClicks(focusedWidget(), "Ana");
        QTest::keyClick(focusedWidget(), Qt::Key_Return);
        // Assigning the text replaces the 10 offered in one go, with no selecting first. utf16()
        // is null-terminated and points into the QString, which outlives the call.
        wizard->TextSaisie.Text = String(reinterpret_cast<const char16_t*>(c.penguins.utf16()));
        QTest::keyClick(focusedWidget(), Qt::Key_Return);
        wizard->TextSaisie.Text = String(reinterpret_cast<const char16_t*>(c.loukoums.utf16()));
        QTest::keyClick(focusedWidget(), Qt::Key_Return);
        EXPECT_EQ(wizard->Text.Text.get(), summary(u"Ana", c.shownPenguins, c.shownLoukoums))
            << c.penguins.toStdString() << " / " << c.loukoums.toStdString();
        EXPECT_FALSE(session.ended());
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(Wizard, FractionalPenguinCountIsKeptAndShownWithItsFraction)
{
    answer("Ana", "2.5", "3");
    EXPECT_FALSE(w->NbImage.isInteger());
    EXPECT_EQ(w->NbImage.value(), 2.5);
    EXPECT_EQ(w->NbImage2, 3);
}

TEST_F(Wizard, CountsAreNotClampedBeforeTheSummary)
{
    press(Qt::Key_Return);
    type("Ana");
    press(Qt::Key_Return);
    retype("1000");
    press(Qt::Key_Return);
    // Entering step 3 stores the penguin count as typed; only the next step brings 1000 down to
    // 50.
    EXPECT_EQ(w->NbImage.value(), 1000.0);
    retype("abc");
    press(Qt::Key_Return);
    EXPECT_EQ(w->NbImage.value(), 50.0);
    EXPECT_EQ(w->NbImage2, 0);
}

TEST_F(Wizard, NoGoesBackToTheNameWithTheEarlierAnswers)
{
    answer("Ana", "1000", "-7");
    press(Qt::Key_Escape); // "Non"
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(message(), NameQuestion);
    EXPECT_EQ(button(w->Suiv)->text(), "Suivant >>");
    EXPECT_EQ(button(w->Annuler)->text(), "Annuler");
    EXPECT_EQ(input()->text(), "Ana");
    EXPECT_TRUE(w->Suiv.Enabled);
    press(Qt::Key_Return);
    // The box offers the clamped count, not the 1000 first typed, and likewise 0 in place of -7
    // below.
    EXPECT_EQ(input()->text(), "50");
    press(Qt::Key_Return);
    EXPECT_EQ(input()->text(), "0");
    press(Qt::Key_Return);
    EXPECT_EQ(message(), summary(u"Ana", u"50", u"0"));
    EXPECT_TRUE(session.messages().empty());

    QTest::mouseClick(button(w->Annuler), Qt::LeftButton); // "Non" by the mouse too
    EXPECT_EQ(step(), 1);
}

TEST_F(Wizard, CancelBeforeTheSummaryOnlyShowsTheInformationBox)
{
    // A single wizard goes on from target to target, so the name typed on the way to step 2 and
    // the 7 left in the box there are carried into the next round.
    for (int target = 0; target <= 3; ++target) {
        while (step() < target) {
            if (step() == 1 && input()->text().isEmpty())
                type("Ana");
            QTest::mouseClick(button(w->Suiv), Qt::LeftButton); // Enter would click a focused Annuler

        }
        if (target >= 2)
            retype("7"); // typed but not yet read: a rerun of the step would store it
        const String before = message();
        // Messages pile up over the rounds, so one more than before is what shows that this cancel
        // opened a box.
        const int messagesBefore = int(session.messages().size());
        // Steps 1 and 3 cancel with Escape, 0 and 2 with the mouse, which covers both ways.
        if (target % 2)
            press(Qt::Key_Escape);
        else
            QTest::mouseClick(button(w->Annuler), Qt::LeftButton);
        ASSERT_EQ(int(session.messages().size()), messagesBefore + 1) << target;
        const auto& box = session.messages().back();
        EXPECT_EQ(box.title, "Information");
        EXPECT_EQ(box.text, QStringLiteral("Desole, l'annulation n'a pas encore été implémenté."));
        EXPECT_EQ(box.icon, int(QMessageBox::Warning));
        EXPECT_EQ(step(), target);
        EXPECT_EQ(message(), before);
        EXPECT_EQ(button(w->Annuler)->text(), "Annuler");
        EXPECT_EQ(w->Nom, target >= 2 ? u"Ana" : u"");
        EXPECT_EQ(w->NbImage.value(), target == 3 ? 7.0 : 10.0); // read when step 3 was entered
        EXPECT_FALSE(session.ended());
    }
}

TEST_F(Wizard, ClosingTheWindowEndsTheProgramAtAnyStepBeforeTheLaunch)
{
    for (int target = 0; target <= 4; ++target) {
        rt::testing::Session session;
        auto wizard = session.start<FMorvaline>();
        QWidget* window = rt::testing::widget(*wizard);
        // One Return per step. Only the name has to be typed, since the counts come filled in; for
        // target 4 the keys are Return, "Ana", then three more Returns.
        for (int i = 0; i < target; ++i) {
            if (i == 1)
                QTest::keyClicks(window->focusWidget(), "Ana");
            QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        }
        ASSERT_EQ(wizard->Etape.integer(), target);
        window->close();
        EXPECT_TRUE(session.ended()) << target;
        EXPECT_EQ(session.exitStatus(), 0);
        EXPECT_TRUE(session.messages().empty());
    }
}

TEST_F(Wizard, NameIsShownAsTypedNeverAsMarkup)
{
    answer("<b>x</b> & <i>", "1", "1");
    EXPECT_EQ(message(), summary(u"<b>x</b> & <i>", u"1", u"1"));
    // Had the name been rendered as markup, toPlainText() would have lost the tags.
    EXPECT_TRUE(shownMessage().contains("   Nom : <b>x</b> & <i>\n"));
}

TEST_F(Wizard, AnotherStepValueOnlyRunsThePrologue)
{
    answer("Ana", "3", "4");
    session.dispatch([&] {
        w->Etape = rt::Variant(7);
        // A marker: had the step been run again, Suiv would be enabled, as the input still holds a
        // text.
        w->Suiv.Enabled = false;
    });
    // Changing Etape redraws nothing by itself: this is still the summary, as the last check
    // confirms.
    const String before = message();
    QTest::mouseClick(button(w->Annuler), Qt::LeftButton); // "Non" only at step 4: a box here
    EXPECT_EQ(session.messages().size(), 1u);
    // Reruns of Texte come only from the buttons; a disabled Oui stays so until then.
    EXPECT_FALSE(w->Suiv.Enabled);
    // A click on a disabled button does nothing, so Suiv must be enabled before the next clicks.
    session.dispatch([&] { w->Suiv.Enabled = true; });
    // Suiv adds 1 before the step is chosen: -1 becomes 0, the welcome.
    session.dispatch([&] { w->Etape = rt::Variant(-1); });
    QTest::mouseClick(button(w->Suiv), Qt::LeftButton); // step 0: the welcome again
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(message(), Welcome);
    // The Variant keeps its fraction: 5.5 + 1 = 6.5 matches no step, so the welcome text stays
    // while the input is visible and Suiv has the focus.
    session.dispatch([&] { w->Etape = rt::Variant(5.5); });
    QTest::mouseClick(button(w->Suiv), Qt::LeftButton); // 6.5: no step
    EXPECT_EQ(message(), Welcome);
    EXPECT_TRUE(w->TextSaisie.Visible);
    EXPECT_EQ(focused(), button(w->Suiv));
    EXPECT_EQ(before, summary(u"Ana", u"3", u"4"));
}
