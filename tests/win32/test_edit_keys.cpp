// The wizard's boxes under the keys a user expects of them on Windows: the system's
// multi-line edit knows no Ctrl+A, nor Wine's one-line edit; the layer gives it to both,
// as Qt's boxes and the page's have it.

#include "runtime/testing/testing.h"
#include "runtime/testing/win32/handles.h"
#include "wizard/fmorvaline.h"

#include <windows.h>

#include <gtest/gtest.h>

using rt::String;
using rt::testing::Key;
using rt::testing::Session;
using rt::testing::WithControl;

namespace {

// "start end" of an edit control's selection, as the control itself tells it.
std::pair<DWORD, DWORD> selection(HWND edit)
{
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return { start, end };
}

}

// Ctrl+A in the read-only message area selects its whole text, changes nothing and asks
// nothing.
TEST(EditKeys, ControlASelectsTheWholeMessageArea)
{
    Session session;
    auto w = session.start<FMorvaline>();
    session.press(*w, Key::Enter); // step 1: the name box is shown and focused
    session.type(w->TextSaisie, u"Ana");
    const String message = w->Text.Text;
    ASSERT_GT(message.size(), 10u);

    const rt::Rect area = session.geometry(w->Text);
    session.click(*w, area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_TRUE(session.focused(w->Text));
    HWND edit = rt::testing::windowOf(w->Text);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(selection(edit).second - selection(edit).first, DWORD(GetWindowTextLengthW(edit)));
    const size_t boxes = session.messages().size();
    session.press(*w, Key::A, WithControl);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(0), DWORD(GetWindowTextLengthW(edit))));
    EXPECT_EQ(session.shown(w->Text), message);
    EXPECT_EQ(w->Text.Text.get(), message);
    EXPECT_EQ(session.messages().size(), boxes);
    EXPECT_EQ(w->Etape.integer(), 1);
}

// Ctrl+A in the name box selects the name typed, so that the next key replaces it whole.
TEST(EditKeys, ControlAInTheNameBoxSelectsTheNameAndTheNextKeyReplacesIt)
{
    Session session;
    auto w = session.start<FMorvaline>();
    session.press(*w, Key::Enter);
    session.type(w->TextSaisie, u"Ana");
    ASSERT_TRUE(session.focused(w->TextSaisie));
    HWND edit = rt::testing::windowOf(w->TextSaisie);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(3)));
    session.press(*w, Key::A, WithControl);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(0), DWORD(3)));
    EXPECT_EQ(w->TextSaisie.Text.get(), u"Ana");
    session.type(*w, u"B"); // where the focus is, the selection as it is
    EXPECT_EQ(session.shown(w->TextSaisie), u"B");
    EXPECT_EQ(w->TextSaisie.Text.get(), u"B");
}
