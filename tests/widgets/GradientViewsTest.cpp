/*
 * Checks the drawing of selections as gradients from the bottom up: the shading and colour
 * functions alone, then the table and outline views on screen, and last a text cell for
 * highlighted rows. The colour test pins selectionGradientColors to fixed numbers, and the table
 * tests call that function again to get the colours they look for in grabbed pixels. The table
 * tests share a fixture that shows a focused table, since the expected colours depend on focus.
 * The two click tests hold opposite rules: a click on a selected row drops the other rows in the
 * table but keeps them in the outline.
 */
#include "widgets/OAGradientOutlineView.h"
#include "widgets/OAGradientTableView.h"
#include "widgets/RQGradientShading.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compares red, green and blue one by one and ignores alpha. With a tolerance of 3, a red of 200
// matches 203 but not 204.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(GradientShading, EvaluatesLinearlyBetweenStartAndEnd)
{
    // The first four values are the start, the last four the end. At t = 0.25 the second component
    // is 0.2 + 0.25 × (0.6 - 0.2) = 0.3 and the fourth is 1 - 0.25 × 0.5 = 0.875.
    const RQShadingInfo info{0.0f, 0.2f, 1.0f, 1.0f, 1.0f, 0.6f, 0.0f, 0.5f};
    struct Case {
        float t;
        std::array<float, 4> expected;
    } cases[] = {{0.0f, {0.0f, 0.2f, 1.0f, 1.0f}},
                 {1.0f, {1.0f, 0.6f, 0.0f, 0.5f}},
                 {0.25f, {0.25f, 0.3f, 0.75f, 0.875f}}};
    for (const Case& c : cases) {
        const auto out = gradientShadingEvaluate(info, c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6) << "t=" << c.t << " component " << i;
    }
}

TEST(GradientShading, LightColourClampsAndInactiveIsGray)
{
    // Saturation 0.05 cannot lose 0.12; brightness 0.9 cannot gain 0.3.
    const QColor pale = QColor::fromHsvF(0.6f, 0.05f, 0.9f);
    const RQSelectionColors colors = selectionGradientColors(pale, true);
    EXPECT_NEAR(colors.light.hsvSaturationF(), 0.0, 0.01);
    EXPECT_NEAR(colors.light.valueF(), 1.0, 0.01);
    // Equality of QColor also compares the colour model, so the HSV colour is turned into RGB and
    // both sides are compared as packed 8-bit values.
    EXPECT_EQ(colors.base.rgb(), pale.toRgb().rgb());

    const QColor blue = QColor::fromHsvF(0.6f, 0.8f, 0.5f);
    // Nothing clamps here: saturation 0.8 - 0.12 = 0.68, brightness 0.5 + 0.3 = 0.8, and the hue
    // stays.
    const RQSelectionColors active = selectionGradientColors(blue, true);
    EXPECT_NEAR(active.light.hsvHueF(), 0.6, 0.01);
    EXPECT_NEAR(active.light.hsvSaturationF(), 0.68, 0.01);
    EXPECT_NEAR(active.light.valueF(), 0.8, 0.01);

    const RQSelectionColors inactive = selectionGradientColors(blue, false);
    // Equal channels make the base a gray without fixing which one; the light gray is fixed at two
    // thirds.
    EXPECT_EQ(inactive.base.red(), inactive.base.green());
    EXPECT_EQ(inactive.base.green(), inactive.base.blue());
    EXPECT_EQ(inactive.light, QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f));
}

// A table of ten rows inside a window of its own, with a known selection colour.
struct TableFixture {
    QWidget window;
    // Owned by the window as its child. The model is destroyed before the window, and Qt's views
    // let go of a model that is destroyed.
    OAGradientTableView* table = nullptr;
    QStandardItemModel model{10, 1};
    QColor selection = QColor(30, 80, 200);

    TableFixture()
    {
        // Set on the window, the highlight colour reaches the table through palette inheritance.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Highlight, selection);
        window.setPalette(palette);
        table = new OAGradientTableView(&window);
        // Empty texts keep glyphs out of the pixels that are sampled.
        for (int row = 0; row < 10; ++row)
            model.setItem(row, 0, new QStandardItem(QString()));
        table->setModel(&model);
        table->setSelectionMode(QAbstractItemView::MultiSelection);
        table->verticalHeader()->hide();
        table->horizontalHeader()->hide();
        for (int row = 0; row < 10; ++row)
            table->setRowHeight(row, 20);
        // Ten rows of 20 need 200 of the 240 pixels, so no row is scrolled out of view.
        table->setGeometry(0, 0, 200, 240);
        window.resize(200, 240);
        window.show();
        // A widget has focus only in the active window, so the order is show, activate, focus, and
        // then a short wait in which the events are handled.
        QApplication::setActiveWindow(&window);
        table->setFocus();
        QTest::qWait(1);
    }
    QColor pixelAt(int row, int offset)
    {
        // Each call renders the viewport anew and so sees the current selection and focus. The
        // image is in device pixels, which match widget coordinates at a device pixel ratio of 1.
        const QImage image = table->viewport()->grab().toImage();
        return image.pixelColor(150, table->rowViewportPosition(row) + offset);
    }
};

TEST(GradientTableView, SelectedRowsPaintOneGradientPerRun)
{
    TableFixture f;
    ASSERT_TRUE(f.table->hasFocus());
    // Rows 2 to 4 touch and form one run 60 pixels high; row 7 is a run of its own.
    for (int row : {2, 3, 4, 7})
        f.table->selectRow(row);
    const RQSelectionColors colors = selectionGradientColors(f.selection, true);

    // Each run starts with a strip of the base colour, then the light colour.
    EXPECT_TRUE(near(f.pixelAt(2, 0), colors.base)) << f.pixelAt(2, 0).name().toStdString();
    EXPECT_TRUE(near(f.pixelAt(2, 1), colors.light, 6)) << f.pixelAt(2, 1).name().toStdString();
    EXPECT_TRUE(near(f.pixelAt(7, 0), colors.base));
    EXPECT_TRUE(near(f.pixelAt(7, 1), colors.light, 6));
    // Inside the first run the gradient goes on across rows: no strip at row 3.
    EXPECT_FALSE(near(f.pixelAt(3, 0), colors.base, 6));
    // The last pixel line of the run: the gradient has come back to the base colour.
    EXPECT_TRUE(near(f.pixelAt(4, 19), colors.base, 6));
    // Unselected rows keep the background.
    EXPECT_TRUE(near(f.pixelAt(5, 10), f.table->palette().color(QPalette::Base)));
}

TEST(GradientTableView, LosingFocusRedrawsTheSelectionInGrays)
{
    TableFixture f;
    f.table->selectRow(1);
    auto* other = new QLineEdit(&f.window);
    other->setGeometry(0, 230, 10, 10);
    // A child added to a window already on screen stays hidden until shown, and a hidden widget
    // cannot take the focus.
    other->show();
    other->setFocus();
    ASSERT_FALSE(f.table->hasFocus());
    const RQSelectionColors gray = selectionGradientColors(f.selection, false);
    EXPECT_TRUE(near(f.pixelAt(1, 0), gray.base));
    EXPECT_TRUE(near(f.pixelAt(1, 1), gray.light, 6));
}

TEST(GradientTableView, ClickOnASelectedRowSelectsThatRowAlone)
{
    TableFixture f;
    // Replaces the fixture's MultiSelection, in which a plain click would toggle the row.
    f.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.table->selectionModel()->select(f.model.index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Adds row 2 to row 1 and makes it current, so two rows are selected before the click.
    f.table->selectionModel()->setCurrentIndex(f.model.index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPoint center = f.table->visualRect(f.model.index(2, 0)).center();
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, center);
    EXPECT_EQ(f.table->selectionModel()->selectedRows().size(), 1);
}

TEST(GradientOutlineView, ClickOnTheSelectedRowKeepsAMultipleSelection)
{
    QStandardItemModel model;
    for (int row = 0; row < 4; ++row)
        model.appendRow(new QStandardItem(QStringLiteral("row %1").arg(row)));
    OAGradientOutlineView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(200, 200);
    view.show();
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->setCurrentIndex(model.index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(2, 0)).center());
    // Rows 0 and 2 are both still selected.
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 2);
    // Another row still selects as usual.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(3, 0)).center());
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
}

TEST(WhiteHighlightTextFieldCell, SelectedTextIsWhiteAndTheEditorBlack)
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("name")));
    RQWhiteHighlightTextFieldCell cell;
    QStyleOptionViewItem option;
    option.palette = QApplication::palette();
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, QColor(10, 20, 30));
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    EXPECT_EQ(RQWhiteHighlightTextFieldCell::textColor(option), QColor(Qt::white));
    option.state = QStyle::State_Enabled;
    EXPECT_EQ(RQWhiteHighlightTextFieldCell::textColor(option), QColor(10, 20, 30));

    QWidget parent;
    // The row counts as selected again, the state in which the cell's own text is white; the
    // editor's text must be black all the same. The parent widget deletes the editor.
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    QWidget* editor = cell.createEditor(&parent, option, model.index(0, 0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

} // namespace
