/*
 * Keeps one property window per data handle in a map keyed by the handle's address, each entry
 * pairing the window with the manager that holds its rows. A repeated request refreshes the open
 * window's rows using the clock's current time. A first request builds the window, its manager and
 * its rows. Closing a window deletes it, and its destructor takes its entry out of the map.
 */
#include "slm_property_browser.h"

#include "property_editor_factory.h"
#include "SLMRendererBGFX/data/time_base.h"

SLMPropertyBrowser::SLMPropertyBrowser(SLMPropertyPages* pages) : pages_(pages) {}

SLMPropertyBrowser::~SLMPropertyBrowser()
{
    pages_->forget(this);
}

uint32_t SLMPropertyPages::processMilliseconds()
{
    return uint32_t(millisecondsSinceStart());
}

SLMPropertyPages::SLMPropertyPages(SLMPropertyManager::Clock now) : now_(std::move(now)) {}

SLMPropertyPages::~SLMPropertyPages()
{
    // Each delete runs the browser's destructor, which erases this entry through forget, so the
    // map shrinks by one each pass and the loop ends once it is empty.
    while (!pages_.empty())
        delete pages_.begin()->second.first;
}

void SLMPropertyPages::forget(SLMPropertyBrowser* browser)
{
    // The search is linear because the map is keyed by handle, not by window; an unknown window
    // leaves the map unchanged.
    for (auto entry = pages_.begin(); entry != pages_.end(); ++entry)
        if (entry->second.first == browser) {
            pages_.erase(entry);
            return;
        }
}

SLMPropertyBrowser* SLMPropertyPages::page(const SLMData* handle) const
{
    const auto found = pages_.find(handle);
    return found == pages_.end() ? nullptr : found->second.first;
}

void SLMPropertyPages::showDataHandleProperties(const SLMDataRef& handle)
{
    if (!handle)
        return;
    const auto open = pages_.find(handle.get());
    if (open != pages_.end()) {
        auto [browser, manager] = open->second;
        manager->refreshRows(now_());
        browser->show();
        browser->raise();
        return;
    }

    auto* browser = new SLMPropertyBrowser(this);
    // Closing the window then deletes it. The manager parented to it, and with it the manager's
    // handle reference, goes too.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    auto* manager = new SLMPropertyManager(handle, browser);
    QObject::connect(manager, &SLMPropertyManager::valueChanged, manager, &SLMPropertyManager::onPropertyValueChanged);
    browser->setFactoryForManager(manager, new PropertyEditorFactory(browser));
    browser->setGroupRowsMarked(true);
    browser->setRootIsDecorated(false);
    browser->setMinimumSize(440, 800);
    QString title = QStringLiteral("SLM Data Handle Properties");
    // An id of 0 leaves the title without an ID part.
    if (handle->id() != 0)
        title += QStringLiteral(" ID: ") + QString::number(handle->id());
    browser->setWindowTitle(title);
    pages_[handle.get()] = {browser, manager};
    for (VariantProperty* row : manager->buildRows(now_()))
        browser->addProperty(row);
    browser->show();
    browser->raise();
}
