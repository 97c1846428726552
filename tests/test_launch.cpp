#include "runtime/testing.h"
#include "runtime/qt/testing_qt.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"
#include "stop/fin.h"
#include "tests/support.h"
#include "wizard/fmorvaline.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test::scaled;

using rt::Screen;
using rt::testing::Session;
using rt::testing::widget;

namespace {

// The program from its start, driven from the keyboard as a user would.
class Program {
public:
    Program()
        : wizard(session.start<FMorvaline>())
    {
    }

    // Welcome, name, both counts, to the summary.
    void toSummary(const QString& penguins, const QString& loukoums)
    {
        press(); // to the name
        QTest::keyClicks(focused(), "Ana");
        press(); // to the penguin count
        retype(penguins);
        press(); // to the loukoum count
        retype(loukoums);
        press(); // to the summary
        ASSERT_EQ(wizard->Etape.integer(), 4);
    }
    void yes()
    {
        ASSERT_EQ(QString::fromStdU16String(wizard->Suiv.Caption.get()), "Oui");
        press(); // Suiv has the focus
    }
    void launch(const QString& penguins, const QString& loukoums)
    {
        toSummary(penguins, loukoums);
        yes();
    }

    template<class F>
    std::vector<F*> windows() const
    {
        std::vector<F*> found;
        for (rt::Form* form : session.loadedForms())
            if (auto* window = dynamic_cast<F*>(form))
                found.push_back(window);
        return found;
    }

    std::vector<rt::Form*> sprites() const
    {
        std::vector<rt::Form*> found;
        for (FImage* penguin : windows<FImage>())
            found.push_back(penguin);
        for (FImage2* loukoum : windows<FImage2>())
            found.push_back(loukoum);
        return found;
    }

    // Takes an absolute time and passes on the difference: with the clock at 20, advanceTo(1100)
    // advances by 1080. A time already passed would give a negative step.
    void advanceTo(int64_t ms) { session.advance(ms - session.now()); }

    Session session;
    std::shared_ptr<FMorvaline> wizard;

private:
    QWidget* focused()
    {
        QWidget* window = widget(*wizard);
        return window->focusWidget() ? window->focusWidget() : window;
    }
    void press() { QTest::keyClick(focused(), Qt::Key_Return); }
    void retype(const QString& text)
    {
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), text);
    }
};

// Show and hide of top-level windows, in the order the platform sees them.
class ShowHideRecorder final : public QObject {
public:
    std::vector<std::string> seen;

    ShowHideRecorder() { qApp->installEventFilter(this); }
    ~ShowHideRecorder() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            seen.push_back((event->type() == QEvent::Show ? "show " : "hide ") + window->windowTitle().toStdString());
        return false;
    }
};

// What every launch leaves behind, whatever the counts.
void expectLaunched(const Program& program)
{
    const auto fin = rt::Shared<Fin>();
    EXPECT_EQ(program.wizard->Etape.integer(), 5);
    EXPECT_TRUE(program.session.isLoaded(*program.wizard));
    EXPECT_FALSE(program.wizard->Visible);
    EXPECT_FALSE(widget(*program.wizard)->isVisible());
    EXPECT_TRUE(fin->Visible);
    EXPECT_TRUE(widget(*fin)->isVisible());
    EXPECT_EQ(widget(*fin)->pos(), QPoint(0, 0));
    // Loaded in this order: the wizard, the stop window, the penguins, the loukoums.
    std::vector<rt::Form*> expected { program.wizard.get(), fin.get() };
    for (rt::Form* sprite : program.sprites())
        expected.push_back(sprite);
    EXPECT_EQ(program.session.loadedForms(), expected);
    for (rt::Form* sprite : program.sprites()) {
        EXPECT_FALSE(sprite->Visible);
        EXPECT_FALSE(widget(*sprite)->isVisible());
    }
    EXPECT_FALSE(program.session.ended());
    EXPECT_TRUE(program.session.messages().empty());
}

// Keeps the order of the windows, so comparing the result with a list checks the count and each
// window's place in the stagger at once.
template<class F>
std::vector<int32_t> intervals(const std::vector<F*>& windows)
{
    std::vector<int32_t> found;
    for (F* window : windows)
        found.push_back(window->Timer.Interval);
    return found;
}

}

TEST(Launch, CreatesTheWholeNumberOfWindowsAskedForWithStaggeredIntervals)
{
    struct Case {
        QString penguins, loukoums;
        std::vector<int32_t> penguinIntervals, loukoumIntervals;
    };
    const Case cases[] = {
        { "0", "0", {}, {} },
        { "0.5", "1", {}, { 20 } },
        { "1", "0", { 1100 }, {} },
        { "2.5", "3", { 1100, 1200 }, { 20, 30, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.penguins + " and " + c.loukoums).toStdString());
        Program program;
        program.launch(c.penguins, c.loukoums);
        expectLaunched(program);
        EXPECT_EQ(intervals(program.windows<FImage>()), c.penguinIntervals);
        EXPECT_EQ(intervals(program.windows<FImage2>()), c.loukoumIntervals);
        // Only the loukoums draw when loaded, three numbers each.
        EXPECT_EQ(program.session.draws(), int(3 * c.loukoumIntervals.size()));
    }
}

TEST(Launch, FiftyAndFiftyGiveAHundredWindows)
{
    Program program;
    program.launch("50", "50");
    expectLaunched(program);
    const auto penguins = program.windows<FImage>();
    const auto loukoums = program.windows<FImage2>();
    ASSERT_EQ(penguins.size(), 50u);
    ASSERT_EQ(loukoums.size(), 50u);
    EXPECT_EQ(program.session.loadedForms().size(), 102u);
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(penguins[size_t(i - 1)]->Timer.Interval.get(), 100 * i + 1000);
        EXPECT_EQ(loukoums[size_t(i - 1)]->Timer.Interval.get(), 10 * i + 10);
    }
    EXPECT_EQ(penguins.back()->Timer.Interval.get(), 6000);
    EXPECT_EQ(loukoums.back()->Timer.Interval.get(), 510);
}

TEST(Launch, ShowsTheStopWindowBeforeHidingTheWizardAndShowsNoSprite)
{
    Program program;
    program.toSummary("2", "2");
    ShowHideRecorder recorder;
    program.yes();
    EXPECT_EQ(recorder.seen, (std::vector<std::string> { "show Stop !", "hide Morvaline" }));
    expectLaunched(program);
}

TEST(Launch, EverySpriteFirstShowsAtItsOwnFirstTick)
{
    Program program;
    program.launch("2", "2");
    const auto penguins = program.windows<FImage>();
    const auto loukoums = program.windows<FImage2>();
    ASSERT_EQ(penguins.size(), 2u);
    ASSERT_EQ(loukoums.size(), 2u);
    auto visible = [&] {
        return std::vector<bool> { penguins[0]->Visible, penguins[1]->Visible, loukoums[0]->Visible,
            loukoums[1]->Visible };
    };
    struct Step {
        int64_t at;
        std::vector<bool> visible; // penguin 1, penguin 2, loukoum 1, loukoum 2
    };
    const Step steps[] = {
        { 0, { false, false, false, false } }, // as Texte returned
        { 19, { false, false, false, false } },
        { 20, { false, false, true, false } },
        { 29, { false, false, true, false } },
        { 30, { false, false, true, true } },
        { 1099, { false, false, true, true } },
        { 1100, { true, false, true, true } },
        { 1199, { true, false, true, true } },
        { 1200, { true, true, true, true } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        program.advanceTo(step.at);
        EXPECT_EQ(visible(), step.visible);
    }
    EXPECT_FALSE(program.session.ended());
}

TEST(Launch, LoukoumsDrawTheirPlacesAtLoadInCreationOrderAndPenguinsNone)
{
    Program program;
    const std::vector<float> script { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f };
    program.session.scriptRandom(script);
    program.launch("2", "3");
    EXPECT_EQ(program.session.draws(), 9);
    const auto loukoums = program.windows<FImage2>();
    ASSERT_EQ(loukoums.size(), 3u);
    for (size_t i = 0; i < loukoums.size(); ++i) {
        SCOPED_TRACE(i + 1);
        FImage2& loukoum = *loukoums[i];
        EXPECT_EQ(float(loukoum.Left), scaled(script[3 * i], Screen.Width, loukoum.Width));
        EXPECT_EQ(float(loukoum.Top), scaled(script[3 * i + 1], Screen.Height, loukoum.Height));
        EXPECT_EQ(loukoum.Direction, 2 * double(script[3 * i + 2]) * 3.14159);
    }
    EXPECT_FALSE(program.session.ended()); // nothing drew beyond the script
}

TEST(Launch, ClosingTheStopWindowFromOutsideLeavesTheProgramRunning)
{
    Program program;
    program.launch("1", "1");
    const auto fin = rt::Shared<Fin>();
    widget(*fin)->close();
    EXPECT_FALSE(program.session.isLoaded(*fin));
    EXPECT_FALSE(program.session.ended());
    EXPECT_TRUE(program.session.isLoaded(*program.wizard));
    EXPECT_EQ(program.sprites().size(), 2u);
    program.advanceTo(1100);
    EXPECT_FALSE(program.session.ended());
    EXPECT_TRUE(program.windows<FImage>()[0]->Visible);
    EXPECT_TRUE(program.windows<FImage2>()[0]->Visible);
}

TEST(Launch, ADoubleClickOnTheStopLabelEndsEverything)
{
    Program program;
    program.launch("2", "2");
    const auto fin = rt::Shared<Fin>();
    const std::vector<rt::Form*> sprites = program.sprites();
    program.advanceTo(1100); // some sprites out, some not yet
    const int drawn = program.session.draws();
    std::vector<std::pair<float, float>> places;
    for (rt::Form* sprite : sprites)
        places.emplace_back(sprite->Left, sprite->Top);

    QTest::mouseDClick(widget(*fin)->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    ASSERT_TRUE(program.session.ended());
    EXPECT_EQ(program.session.exitStatus(), 0);
    EXPECT_EQ(widget(*program.wizard), nullptr);
    EXPECT_EQ(widget(*fin), nullptr);
    for (rt::Form* sprite : sprites)
        EXPECT_EQ(widget(*sprite), nullptr);

    program.advanceTo(20000);
    EXPECT_EQ(program.session.draws(), drawn);
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(float(sprites[i]->Left), places[i].first);
        EXPECT_EQ(float(sprites[i]->Top), places[i].second);
    }
    EXPECT_TRUE(program.session.messages().empty());
}
