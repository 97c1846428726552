// Answering message boxes in the page, from the wait the face's script puts in the page's.

#include "runtime/testing/web/box_answerer.h"

#include "runtime/testing/face.h"
#include "runtime/testing/web/input.h"
#include "runtime/testing/web/page.h"

#include <emscripten.h>

namespace rt::testing {

namespace {

BoxAnswerer* g_current = nullptr;

}

BoxAnswerer::BoxAnswerer(SessionCore& session, Input& input)
    : m_session(session)
    , m_input(input)
{
    g_current = this;
}

BoxAnswerer::~BoxAnswerer()
{
    if (g_current == this)
        g_current = nullptr;
}

BoxAnswerer* BoxAnswerer::current()
{
    return g_current;
}

void BoxAnswerer::boxUp(MessageRecord shown, bool seen)
{
    if (seen) {
        // The keys given left it up: a user would press OK in the end.
        mvt_box_accept();
        return;
    }
    m_session.changes.push_back({ nullptr, shown.title, true, 0, 0 });
    answerBox(m_session, std::move(shown),
        {
            .accept = [] { mvt_box_accept(); },
            .keys =
                [this](const std::vector<Key>& keys) {
                    // Given together, as a bouncing key: each to the focus of its moment.
                    const bool was = m_session.queueing;
                    m_session.queueing = true;
                    for (Key key : keys)
                        m_input.key(key);
                    m_session.queueing = was;
                    mvt_process();
                },
        });
}

void BoxAnswerer::boxGone()
{
    if (!m_session.messages.empty())
        m_session.changes.push_back({ nullptr, m_session.messages.back().title, false, 0, 0 });
}

}

extern "C" {

EMSCRIPTEN_KEEPALIVE void mvt_box_up(
    const char16_t* title, int titleLength, const char16_t* text, int textLength, int style, int seen)
{
    if (auto* answerer = rt::testing::BoxAnswerer::current())
        answerer->boxUp(
            { rt::String(title, size_t(titleLength)), rt::String(text, size_t(textLength)), style * 16 }, seen != 0);
    else
        mvt_box_accept();
}

EMSCRIPTEN_KEEPALIVE void mvt_box_gone()
{
    if (auto* answerer = rt::testing::BoxAnswerer::current())
        answerer->boxGone();
}
}
