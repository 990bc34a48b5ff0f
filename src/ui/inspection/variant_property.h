#pragma once
// One row of a property tree: a label, a kind, a value and the attributes of
// its kind. Rows are made and changed by their manager
// (variant_property_manager.h), which reports every change; the setters here
// go through it.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class VariantPropertyManager;

class VariantProperty {
public:
    // Boolean rows are the check-box sub-rows of a Flags row; a Group row
    // has no value and only gathers rows.
    enum Kind { Text, Integer, Floating, Boolean, Flags, Group };

    VariantProperty(const VariantProperty&) = delete;
    VariantProperty& operator=(const VariantProperty&) = delete;
    virtual ~VariantProperty();

    Kind kind() const { return kind_; }
    const QString& label() const { return label_; }
    QVariant value() const { return value_; }
    // The attribute's value, or an invalid variant when the kind has no such attribute.
    QVariant attribute(const QString& name) const { return attributes_.value(name); }
    bool readOnly() const { return attributes_.value(QStringLiteral("readOnly")).toBool(); }

    VariantPropertyManager* manager() const { return manager_; }
    VariantProperty* parentProperty() const { return parent_; }
    const QList<VariantProperty*>& subProperties() const { return children_; }

    // Puts `child`, a row of the same manager without parent, last under this row.
    void addSubProperty(VariantProperty* child);
    void setValue(const QVariant& value);
    void setAttribute(const QString& name, const QVariant& value);

protected:
    VariantProperty(VariantPropertyManager* manager, Kind kind, const QString& label);

private:
    friend class VariantPropertyManager;

    VariantPropertyManager* const manager_;
    const Kind kind_;
    const QString label_;
    QVariant value_;
    QVariantMap attributes_;
    VariantProperty* parent_ = nullptr;
    QList<VariantProperty*> children_;
};
