// The task-bar strip along the bottom of the page: a button for each window that has one on
// a desktop, while it shows, and its menu, whose "Fermer" closes the window as a desktop's
// task bar would.

mergeInto(LibraryManager.library, {
    $MVTaskbar: {
        taskbar: function () {
            return document.getElementById('mv-taskbar');
        },
        showButton: function (w) {
            if (w.button) {
                w.button.hidden = !w.shown;
                return;
            }
        },
        makeButton: function (w) {
            var b = MV.element('button', 'mv-task', MVTaskbar.taskbar());
            b.type = 'button';
            b.dataset.window = String(w.id);
            if (w.icon >= 0) {
                var img = MV.element('img', 'mv-task-icon', b);
                img.alt = '';
                img.src = MV.iconUrl(w);
            }
            w.buttonText = MV.element('span', 'mv-task-caption', b);
            w.buttonText.textContent = w.caption;
            b.hidden = true;
            b.addEventListener('click', function () {
                MVTaskbar.menu(null);
                if (!MV.live())
                    return;
                MV.raise(w);
                _mv_activated(w.id);
            });
            b.addEventListener('contextmenu', function (e) {
                e.preventDefault();
                if (MV.live())
                    MVTaskbar.menu(w);
            });
            w.button = b;
        },
        menu: function (w) {
            var old = document.getElementById('mv-menu');
            if (old)
                old.remove();
            if (!w || !w.button)
                return;
            var m = MV.element('div', '', document.body);
            m.id = 'mv-menu';
            m.setAttribute('role', 'menu');
            var item = MV.element('button', 'mv-menu-item', m);
            item.type = 'button';
            item.setAttribute('role', 'menuitem');
            item.textContent = 'Fermer';
            var r = w.button.getBoundingClientRect();
            m.style.left = r.left + 'px';
            m.style.bottom = (window.innerHeight - r.top) + 'px';
            item.addEventListener('click', function () {
                MVTaskbar.menu(null);
                if (MV.live() && MV.windows[w.id])
                    _mv_close_requested(w.id);
            });
            item.focus({ preventScroll: true });
        },
    },
});
