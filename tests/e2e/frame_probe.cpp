// The program's start as it is, and every 50 ms a line with the wizard's Left, Top, Width
// and Height in pixels as the program reads them, printed when they change: the desktop
// tests compare them with the frame on the screen. Likewise a line "text: " and the
// message area's text in UTF-8, CR and LF written as \r and \n.
#include "runtime/core/control_impl.h"
#include "runtime/core/form_impl.h"
#include "runtime/core/runtime.h"
#include "runtime/core/text.h"
#include "wizard/fmorvaline.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    return rt::detail::run(argc, argv, [] {
        auto wizard = rt::New<FMorvaline>();
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout,
            [form = std::weak_ptr<FMorvaline>(wizard), last = std::string(), lastText = std::string()]() mutable {
                auto* runtime = rt::detail::Runtime::current();
                auto wizard = form.lock();
                if (!runtime || runtime->ended() || !wizard
                    || rt::detail::Access::impl(*wizard).state() != rt::detail::FormImpl::State::Loaded)
                    return;
                const double x = rt::Screen.TwipsPerPixelX, y = rt::Screen.TwipsPerPixelY;
                char line[128];
                std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f\n", wizard->Left / x, wizard->Top / y,
                    wizard->Width / x, wizard->Height / y);
                if (line != last) {
                    last = line;
                    std::fputs(line, stdout);
                    std::fflush(stdout);
                }
                std::string text = "text: ";
                for (char c : rt::detail::toUtf8(wizard->Text.Text.get()))
                    text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
                if (text != lastText) {
                    lastText = text;
                    std::puts(text.c_str());
                    std::fflush(stdout);
                }
            });
        timer->start(50);
        return std::shared_ptr<rt::Form>(wizard);
    });
}
