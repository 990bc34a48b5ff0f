#pragma once
// The property pages of data handles: one window per handle, which a further
// request refreshes and raises. The preview widget owns the table of open
// pages (SLMPropertyPages); a page that the user closes deletes itself and
// leaves the table, dropping its reference to the handle.

#include "property_tree_browser.h"
#include "slm_property.h"

#include <map>
#include <utility>

class SLMPropertyPages;

class SLMPropertyBrowser : public PropertyTreeBrowser {
    Q_OBJECT

public:
    // A top-level window whose entry `pages` holds.
    explicit SLMPropertyBrowser(SLMPropertyPages* pages);
    // Removes its entry from the table; its manager goes with it.
    ~SLMPropertyBrowser() override;

private:
    SLMPropertyPages* const pages_;
};

class SLMPropertyPages {
public:
    // Milliseconds since the process time base.
    static uint32_t processMilliseconds();

    // `now` ends the visible stages of a handle that is still Visible.
    explicit SLMPropertyPages(SLMPropertyManager::Clock now = processMilliseconds);
    // Closes and deletes every page still open.
    ~SLMPropertyPages();
    SLMPropertyPages(const SLMPropertyPages&) = delete;
    SLMPropertyPages& operator=(const SLMPropertyPages&) = delete;

    // Builds the handle's page, or refreshes it when it is open, then shows
    // and raises it. An empty reference opens nothing.
    void showDataHandleProperties(const SLMDataRef& handle);

    // The open page of the handle, or null.
    SLMPropertyBrowser* page(const SLMData* handle) const;
    size_t pageCount() const { return pages_.size(); }

private:
    friend class SLMPropertyBrowser;
    void forget(SLMPropertyBrowser* browser);

    const SLMPropertyManager::Clock now_;
    // By the handle's address: a page's reference keeps the handle alive.
    std::map<const SLMData*, std::pair<SLMPropertyBrowser*, SLMPropertyManager*>> pages_;
};
