#include "platform/gtk_dialogs.h"

#include "process/support/text_encoding.h"

#include <gtk/gtk.h>

namespace {

// Its title, or a message dialog's text (GTK's questions have no title).
std::wstring nameOf(GtkWindow* window)
{
    const gchar* title = gtk_window_get_title(window);
    if (title && *title)
        return utf8_to_wide_lossy(title);
    gchar* text = nullptr;
    if (GTK_IS_MESSAGE_DIALOG(window))
        g_object_get(window, "text", &text, nullptr);
    std::wstring name = utf8_to_wide_lossy(text ? text : "");
    g_free(text);
    return name;
}

} // namespace

std::vector<std::wstring> cancel_gtk_dialogs()
{
    std::vector<std::wstring> names;
    // Held while the answers run: a dialog's response may destroy it or another.
    GList* windows = gtk_window_list_toplevels();
    g_list_foreach(windows, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (!GTK_IS_DIALOG(window) || !gtk_window_get_modal(window) || !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        names.push_back(nameOf(window));
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    }
    g_list_free_full(windows, g_object_unref);
    return names;
}
