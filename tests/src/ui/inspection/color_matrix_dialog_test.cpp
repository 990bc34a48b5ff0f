/*
 * Tests the colour matrix dialog with a recording renderer that answers getColorMatrix from a map
 * keyed by canvas and selector, and lists every setColorMatrix call. setCanvas reads the matrix of
 * the checked button (grayscale is selector 0, colour is selector 1) into the nine boxes without
 * writing. Each later change of a box value writes all nine values once. A refused read leaves the
 * boxes as they were. One fixture matrix lies outside the boxes' 0 to 1 range and is finer than
 * two decimals, to show how a load clamps and rounds.
 */
#include "inspection/color_matrix_dialog.h"
#include "inspection/color_matrix_dialog_form.h"
#include "support/recording_renderer.h"
#include "support/ui_shot.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// Answers the matrices the test sets, by canvas and selector.
class MatrixRenderer : public RecordingRenderer {
public:
    // Keyed by (canvas, selector); the nine floats are in row order, red row first, matching the
    // box order of boxes().
    std::map<std::pair<int32_t, int32_t>, std::array<float, 9>> matrices;

    bool getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind) override
    {
        const auto found = matrices.find({canvas, target});
        // A missing pair or a kind other than 9 answers false, which the dialog sees as a refused
        // read.
        if (found == matrices.end() || kind != 9)
            return false;
        // Copies exactly nine floats, so the caller's buffer must hold nine.
        std::copy(found->second.begin(), found->second.end(), values);
        return true;
    }

    std::vector<std::string> writes() const
    {
        std::vector<std::string> found;
        // rfind with position 0 is a prefix test: only calls beginning with "setColorMatrix" are
        // kept, in call order.
        for (const std::string& call : calls())
            if (call.rfind("setColorMatrix", 0) == 0)
                found.push_back(call);
        return found;
    }
};

class ColorMatrixDialogTest : public ::testing::Test {
protected:
    ColorMatrixDialogTest()
    {
        // Canvas 2 has a grayscale matrix (selector 0) and a colour matrix (selector 1); canvas 3
        // has only a grayscale one.
        renderer.matrices[{2, 0}] = {0.25f, 0, 0, 0, 1, 0, 0, 0, 0.5f};
        renderer.matrices[{2, 1}] = {1, 0.5f, 0, 0.75f, 1, 0, 0, 0, 1};
        // Outside the boxes' range and finer than their two decimals.
        renderer.matrices[{3, 0}] = {1.7f, -0.2f, 0.123f, 0, 1, 0, 0, 0, 1};
    }

    // Reads the boxes as doubles, so the comparisons see the values after any clamping and
    // rounding by the spin boxes.
    std::array<double, 9> shown() const
    {
        std::array<double, 9> values;
        for (int i = 0; i < 9; ++i)
            values[i] = boxes()[i]->value();
        return values;
    }

    std::array<QDoubleSpinBox*, 9> boxes() const
    {
        const auto& f = *dialog.ui;
        return {f.redRedSpinBox,  f.redGreenSpinBox,  f.redBlueSpinBox,  f.greenRedSpinBox, f.greenGreenSpinBox,
                f.greenBlueSpinBox, f.blueRedSpinBox, f.blueGreenSpinBox, f.blueBlueSpinBox};
    }

    MatrixRenderer renderer;
    SLMRendererOpenGLColorMatrixDialog dialog;
};

TEST_F(ColorMatrixDialogTest, Form)
{
    EXPECT_EQ(dialog.objectName(), "SLMRendererOpenGLColorMatrixDialog");
    EXPECT_EQ(dialog.windowTitle(), "Color Matrix");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // Equal minimum and maximum sizes fix the dialog's size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.ui->grayscaleButton->isChecked());
    EXPECT_FALSE(dialog.ui->colorButton->isChecked());
    EXPECT_EQ(dialog.ui->grayscaleButton->text(), "Grayscale");
    EXPECT_EQ(dialog.ui->colorButton->text(), "Color");
    const char* names[] = {"redRedSpinBox",   "redGreenSpinBox", "redBlueSpinBox",  "greenRedSpinBox", "greenGreenSpinBox",
                           "greenBlueSpinBox", "blueRedSpinBox",  "blueGreenSpinBox", "blueBlueSpinBox"};
    for (int i = 0; i < 9; ++i) {
        QDoubleSpinBox* box = boxes()[i];
        EXPECT_EQ(box->objectName(), names[i]);
        EXPECT_EQ(box->minimum(), 0.0);
        EXPECT_EQ(box->maximum(), 1.0);
        EXPECT_EQ(box->decimals(), 2);
        // With a step of 1 over a range of 0 to 1, one arrow key press moves a box to an end of
        // its range.
        EXPECT_EQ(box->singleStep(), 1.0);
    }
}

TEST_F(ColorMatrixDialogTest, OpeningLoadsGrayscaleWithoutWriting)
{
    dialog.setCanvas(&renderer, 2);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.ui->grayscaleButton->isChecked());
    // Grayscale is checked from the start, so binding to canvas 2 alone shows its selector 0
    // matrix.
    EXPECT_EQ(shown(), (std::array<double, 9>{0.25, 0, 0, 0, 1, 0, 0, 0, 0.5}));
    EXPECT_EQ(dialog.ui->redRedSpinBox->text(), "0.25");
    EXPECT_FALSE(saveUiShot(&dialog, QStringLiteral("color-matrix")).isNull());

    dialog.setCanvas(&renderer, 3);
    // Canvas 3's 1.7 is clamped to 1, -0.2 to 0 and 0.123 rounded to 0.12; the boxes changed, yet
    // no write followed, so a load does not count as an edit.
    EXPECT_EQ(shown(), (std::array<double, 9>{1, 0, 0.12, 0, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(renderer.writes().empty());
}

TEST_F(ColorMatrixDialogTest, ButtonsChooseTheMatrix)
{
    dialog.setCanvas(&renderer, 2);
    QTest::mouseClick(dialog.ui->colorButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.ui->colorButton->isChecked());
    EXPECT_FALSE(dialog.ui->grayscaleButton->isChecked());
    // A click on Colour checks it, unchecks Grayscale and loads canvas 2's selector 1 matrix.
    EXPECT_EQ(shown(), (std::array<double, 9>{1, 0.5, 0, 0.75, 1, 0, 0, 0, 1}));

    QTest::mouseClick(dialog.ui->grayscaleButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.ui->grayscaleButton->isChecked());
    EXPECT_FALSE(dialog.ui->colorButton->isChecked());
    EXPECT_EQ(shown(), (std::array<double, 9>{0.25, 0, 0, 0, 1, 0, 0, 0, 0.5}));

    // A click on the checked button unchecks it and leaves the selector.
    QTest::mouseClick(dialog.ui->grayscaleButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.ui->grayscaleButton->isChecked());
    EXPECT_FALSE(dialog.ui->colorButton->isChecked());
    EXPECT_EQ(shown(), (std::array<double, 9>{0.25, 0, 0, 0, 1, 0, 0, 0, 0.5}));
    // Switching between the matrices only reads; no write has been made so far.
    EXPECT_TRUE(renderer.writes().empty());
    boxes()[1]->setValue(0.5);
    // A programmatic setValue also writes, and with neither button checked the write still goes to
    // target 0, carrying the new 0.5 in the second place.
    EXPECT_EQ(renderer.writes(), std::vector<std::string>{"setColorMatrix 2 target 0 [0.25 0.5 0 0 1 0 0 0 0.5]"});
}

TEST_F(ColorMatrixDialogTest, EachUserEditWritesTheNineValuesOnce)
{
    dialog.setCanvas(&renderer, 2);
    QDoubleSpinBox* first = boxes()[0];
    QTest::keyClick(first, Qt::Key_Up);  // 0.25 + 1 gives 1.00
    EXPECT_EQ(first->value(), 1.0);
    QTest::keyClick(boxes()[8], Qt::Key_Down);  // 0.5 - 1 gives 0.00
    // Two edits give exactly two writes of all nine values, and the second keeps the first edit's
    // 1 in the first place.
    EXPECT_EQ(renderer.writes(), (std::vector<std::string>{"setColorMatrix 2 target 0 [1 0 0 0 1 0 0 0 0.5]",
                                                           "setColorMatrix 2 target 0 [1 0 0 0 1 0 0 0 0]"}));
}

TEST_F(ColorMatrixDialogTest, RefusedMatrixKeepsTheBoxes)
{
    dialog.setCanvas(&renderer, 2);
    // Canvas 9's read fails, so the boxes keep canvas 2's grayscale values.
    dialog.setCanvas(&renderer, 9);  // no such canvas
    EXPECT_EQ(shown(), (std::array<double, 9>{0.25, 0, 0, 0, 1, 0, 0, 0, 0.5}));
    // The colour read for canvas 9 fails too, so the boxes stay unchanged and nothing is written.
    QTest::mouseClick(dialog.ui->colorButton, Qt::LeftButton);
    EXPECT_EQ(shown(), (std::array<double, 9>{0.25, 0, 0, 0, 1, 0, 0, 0, 0.5}));
    EXPECT_TRUE(renderer.writes().empty());

    // Without a renderer an edit goes nowhere.
    SLMRendererOpenGLColorMatrixDialog unbound;
    unbound.ui->redRedSpinBox->setValue(0.5);
    // The box keeps the edited value even though no renderer receives it.
    EXPECT_EQ(unbound.ui->redRedSpinBox->value(), 0.5);
}

} // namespace
