/*
 * Shows property rows in a two-column tree and keeps it in step with their managers. Each manager
 * is watched once. Its change signal refreshes one line, its insert signal adds a line under a
 * parent that is shown, and its remove signal deletes one. items_ maps each shown row to its tree
 * item, and factories_ maps each watched manager to its editor factory, or null when it has none.
 */
#include "property_tree_browser.h"

#include "property_editor_factory.h"
#include "variant_property_manager.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The text for lines without an editor. A Floating row uses its decimals attribute: 0.5 with
// decimals 3 gives "0.500". A Flags row lists the names of its set bits: value 5 with names A, B,
// C gives "A|C".
QString valueText(const VariantProperty& property)
{
    const QVariant value = property.value();
    switch (property.kind()) {
    case VariantProperty::Floating:
        return QString::number(value.toDouble(), 'f', property.attribute(QStringLiteral("decimals")).toInt());
    case VariantProperty::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case VariantProperty::Flags: {
        QStringList set;
        const QStringList names = property.attribute(QStringLiteral("flagNames")).toStringList();
        for (int i = 0; i < names.size(); ++i)
            if (value.toInt() & (1 << i))
                set << names[i];
        return set.join(QLatin1Char('|'));
    }
    case VariantProperty::Group:
        return {};
    default:
        return value.toString();
    }
}

} // namespace

PropertyTreeBrowser::PropertyTreeBrowser(QWidget* parent) : QWidget(parent), tree_(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({tr("Property"), tr("Value")});
    tree_->setAlternatingRowColors(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->header()->setSectionResizeMode(QHeaderView::Stretch);
}

// The editors call into rows that their managers own: they go first.
PropertyTreeBrowser::~PropertyTreeBrowser()
{
    delete tree_;
}

void PropertyTreeBrowser::setFactoryForManager(VariantPropertyManager* manager, PropertyEditorFactory* factory)
{
    // watch runs first, because it enters null for a new manager, which would otherwise overwrite
    // the factory.
    watch(manager);
    factories_[manager] = factory;
}

void PropertyTreeBrowser::watch(VariantPropertyManager* manager)
{
    // An entry, even a null one, means the manager's signals are already connected; connecting
    // again would double every update.
    if (factories_.count(manager))
        return;
    factories_[manager] = nullptr;
    connect(manager, &VariantPropertyManager::propertyChanged, this, &PropertyTreeBrowser::showValue);
    connect(manager, &VariantPropertyManager::propertyInserted, this, &PropertyTreeBrowser::onPropertyInserted);
    connect(manager, &VariantPropertyManager::propertyRemoved, this, &PropertyTreeBrowser::onPropertyRemoved);
}

void PropertyTreeBrowser::addProperty(VariantProperty* property)
{
    if (items_.count(property))
        return;
    watch(property->manager());
    insertItem(property, nullptr);
}

void PropertyTreeBrowser::insertItem(VariantProperty* property, QTreeWidgetItem* parentItem)
{
    auto* item = new QTreeWidgetItem(QStringList{property->label()});
    if (parentItem)
        parentItem->addChild(item);
    else
        tree_->addTopLevelItem(item);
    // Recorded before showValue, which finds the item through items_.
    items_[property] = item;
    if (property->kind() == VariantProperty::Group)
        markGroup(item);
    // operator[] gives null for a manager without a factory. The editor is set before showValue,
    // so showValue updates it instead of writing text.
    if (PropertyEditorFactory* factory = factories_[property->manager()])
        if (QWidget* editor = factory->createEditor(property, tree_))
            tree_->setItemWidget(item, 1, editor);
    showValue(property);
    // Children follow recursively, so a whole subtree appears at once; rows inserted later arrive
    // through onPropertyInserted.
    for (VariantProperty* child : property->subProperties())
        insertItem(child, item);
    item->setExpanded(true);
}

void PropertyTreeBrowser::showValue(VariantProperty* property)
{
    QTreeWidgetItem* item = itemOf(property);
    if (!item)
        return;
    if (QWidget* editor = tree_->itemWidget(item, 1))
        PropertyEditorFactory::updateEditor(editor, *property);
    else
        item->setText(1, valueText(*property));
}

void PropertyTreeBrowser::onPropertyInserted(VariantProperty* property, VariantProperty* parent)
{
    // A row whose parent is not shown is left out.
    if (QTreeWidgetItem* parentItem = itemOf(parent))
        insertItem(property, parentItem);
}

void PropertyTreeBrowser::onPropertyRemoved(VariantProperty* property)
{
    const auto found = items_.find(property);
    if (found == items_.end())
        return;
    delete found->second;  // with its editor
    items_.erase(found);
}

void PropertyTreeBrowser::setGroupRowsMarked(bool marked)
{
    groupRowsMarked_ = marked;
    // Reapplies the marking to group rows already shown; rows added later take it in insertItem.
    for (const auto& [property, item] : items_)
        if (property->kind() == VariantProperty::Group)
            markGroup(item);
}

void PropertyTreeBrowser::markGroup(QTreeWidgetItem* item)
{
    QFont font = tree_->font();
    font.setBold(groupRowsMarked_);
    for (int column = 0; column < 2; ++column) {
        item->setFont(column, font);
        // Unmarked rows get empty brushes and the tree's plain font, which brings back the default
        // look.
        item->setBackground(column, groupRowsMarked_ ? palette().dark() : QBrush());
        item->setForeground(column, groupRowsMarked_ ? palette().brightText() : QBrush());
    }
}

void PropertyTreeBrowser::setRootIsDecorated(bool decorated)
{
    tree_->setRootIsDecorated(decorated);
}

QTreeWidgetItem* PropertyTreeBrowser::itemOf(VariantProperty* property) const
{
    const auto found = items_.find(property);
    return found == items_.end() ? nullptr : found->second;
}

QWidget* PropertyTreeBrowser::editorOf(VariantProperty* property) const
{
    QTreeWidgetItem* item = itemOf(property);
    // Null for rows not shown and for rows shown as text.
    return item ? tree_->itemWidget(item, 1) : nullptr;
}
