#pragma once
// The rows of a data handle's property page. Every row of the manager is an
// SLMProperty; the rows that show a field of the handle carry its row id (1
// to 34), every other row (groups, flag sub-rows, rows being set up) NoRow.
// Edits of rows 12 to 22 by the user go straight into the handle; building
// and refreshing the rows never write to it.

#include "SLMRendererBGFX/data/slm_data_ref.h"
#include "variant_property_manager.h"

#include <array>
#include <cstdint>
#include <functional>

class SLMProperty : public VariantProperty {
public:
    static constexpr int32_t NoRow = 35;

    SLMProperty(VariantPropertyManager* manager, Kind kind, const QString& label);
    ~SLMProperty() override;

    int32_t rowId = NoRow;
};

class SLMPropertyManager : public VariantPropertyManager {
    Q_OBJECT

public:
    static constexpr int RowCount = 35;
    // Milliseconds since the process time base, as the state stamps count.
    using Clock = std::function<uint32_t()>;

    // Keeps a reference to the handle until the manager goes.
    explicit SLMPropertyManager(const SLMDataRef& handle, QObject* parent = nullptr);
    ~SLMPropertyManager() override;

    // Makes the rows from the handle and answers the top rows, in order.
    QList<VariantProperty*> buildRows(uint32_t now);
    // Sets every row from the handle again; a value a row clamps stays in
    // the row only.
    void refreshRows(uint32_t now);

    const SLMDataRef& handle() const { return handle_; }
    SLMProperty* row(int rowId) const { return rowId >= 0 && rowId < RowCount ? rows_[rowId] : nullptr; }

public slots:
    // Writes a user's edit of rows 12 to 22 into the handle.
    void onPropertyValueChanged(VariantProperty* property, const QVariant& val);

protected:
    VariantProperty* createProperty(VariantProperty::Kind kind, const QString& label) override;

private:
    SLMDataRef handle_;
    std::array<SLMProperty*, RowCount> rows_{};
    bool loading_ = false;  // values come from the handle, not from the user
};
