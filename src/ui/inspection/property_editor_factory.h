#pragma once
// Editors for the rows of a property tree: a spin box for Integer rows, a
// double spin box for Floating rows, a check box for Boolean rows. Read-only
// rows, Text, Flags and Group rows get none; the browser shows their text.
// An editor writes what the user enters into its row through the row's
// manager; the browser brings it in line when the row changes otherwise.

#include <QObject>

class QWidget;
class VariantProperty;

class PropertyEditorFactory : public QObject {
    Q_OBJECT

public:
    explicit PropertyEditorFactory(QObject* parent = nullptr);

    // A new editor under `parent`, or null for a row shown as text.
    virtual QWidget* createEditor(VariantProperty* property, QWidget* parent);
    // Sets the editor's range, step and value from the row without reporting
    // back; leaves a value alone that the editor already shows, so that
    // typing in it is not disturbed.
    static void updateEditor(QWidget* editor, const VariantProperty& property);
};
