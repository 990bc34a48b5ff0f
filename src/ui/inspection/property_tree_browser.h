#pragma once
// A property tree on a QTreeWidget: one line per row, its label and its value
// (as text, or as the editor that the manager's editor factory gives it).
// Rows added after their parent was put in the tree appear under it.
// The managers whose rows are shown must outlive the browser.

#include <QWidget>

#include <map>

class PropertyEditorFactory;
class QTreeWidget;
class QTreeWidgetItem;
class VariantProperty;
class VariantPropertyManager;

class PropertyTreeBrowser : public QWidget {
    Q_OBJECT

public:
    explicit PropertyTreeBrowser(QWidget* parent = nullptr);
    ~PropertyTreeBrowser() override;

    // Editable rows of `manager` get their editors from `factory`.
    void setFactoryForManager(VariantPropertyManager* manager, PropertyEditorFactory* factory);
    // Puts the row, with the rows below it, last at the top of the tree.
    void addProperty(VariantProperty* property);
    // Group rows (rows without value) drawn apart from the others.
    void setGroupRowsMarked(bool marked);
    void setRootIsDecorated(bool decorated);

    QTreeWidget* treeWidget() const { return tree_; }
    QTreeWidgetItem* itemOf(VariantProperty* property) const;
    QWidget* editorOf(VariantProperty* property) const;

private:
    void watch(VariantPropertyManager* manager);
    void insertItem(VariantProperty* property, QTreeWidgetItem* parentItem);
    void showValue(VariantProperty* property);
    void markGroup(QTreeWidgetItem* item);
    void onPropertyInserted(VariantProperty* property, VariantProperty* parent);
    void onPropertyRemoved(VariantProperty* property);

    QTreeWidget* tree_;
    bool groupRowsMarked_ = false;
    std::map<VariantPropertyManager*, PropertyEditorFactory*> factories_;
    std::map<VariantProperty*, QTreeWidgetItem*> items_;
};
