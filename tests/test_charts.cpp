// The summary's page of charts: the chart component's geometry from its data
// (bar heights, points, gaps, labels, the value axis in Brazilian format),
// the twelve months' queries over a small plant (both backends), the page in
// the laid-out summary, and the PDF of rmbatch --charts (vector, its texts).
// With RM_SCREENSHOT_DIR set, the PDFs of the two shapes of data (a month
// without purchases, a period of one kind) are copied there.
#include "main/TestMain.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/report/Chart.h"
#include "platform/report/Document.h"
#include "platform/report/FontMeasure.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/GraficosResumo.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/RB_Relatorio.h"
#include "support/ProgramPlant.h"
#include "support/SummaryPlant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using trep::ChartData;
using trep::ChartGeometry;

// The default-constructed settings stand for the Brazilian format, so the expected texts such as
// "1.000" further down rest on those defaults.
tapp::FormatSettings PtBr() { return tapp::FormatSettings(); }

// Calls layoutChart directly, with no report or database. The frame given to the chart and the one
// laid out are the same, and the geometry comes back by value, as the chart and the font measure
// end with this call.
ChartGeometry Geometria(trep::Chart::Style estilo, const ChartData& dados, const QRectF& quadro = {10, 20, 180, 70})
{
    // The chart comes first because the measure is built from its font; label widths are then
    // taken in the font the chart itself names.
    trep::Chart chart(quadro, estilo);
    trep::FontMeasure medida(chart.font());
    return trep::layoutChart(chart, dados, quadro, medida, PtBr());
}

// ---- The component, without a report -------------------------------------------

TEST(ChartGeometry, BarsStandOnZeroWithHeightsInProportionAndTheirLabels)
{
    // Values and labels run parallel to the categories. The data mixes a present zero (Abate at 10
    // Dias) with a missing value (Compra at 5 Dias): the first still yields a bar, of no height,
    // the second yields none, hence 3 + 2 = 5 bars.
    ChartData dados;
    dados.categories = {"À Vista", "5 Dias", "10 Dias"};
    dados.series = {{"Abate", Qt::black, {1000.0, 2500.0, 0.0}, {"29%", "71%", "0%"}},
                    {"Compra", Qt::gray, {500.0, std::nullopt, 250.0}, {"67%", "", "33%"}}};
    const ChartGeometry g = Geometria(trep::Chart::Style::Bars, dados);

    // Every present value is a bar; the missing one is not.
    ASSERT_EQ(g.bars.size(), 5u);
    EXPECT_EQ(g.axisMin, 0);
    EXPECT_GE(g.axisMax, 2500);
    // The scale is worked out from the axis the layout chose, so the check holds whatever round
    // maximum it picks. With an axis of 0 to 2500, the bar of 1000 takes 40% of the plot's height.
    const double mmPorValor = g.plot.height() / (g.axisMax - g.axisMin);
    for (const ChartGeometry::Bar& b : g.bars) {
        SCOPED_TRACE(b.value);
        EXPECT_NEAR(b.rect.height(), b.value * mmPorValor, 1e-9);
        EXPECT_NEAR(b.rect.bottom(), g.plot.bottom(), 1e-9);
        // The bar's series and category are indices into the input. Dereferencing the optional
        // relies on bars being made for present values only.
        EXPECT_EQ(b.value, *dados.series[b.series].values[b.category]);
    }
    // Side by side within the category, series in order.
    EXPECT_EQ(g.bars[0].category, 0);
    EXPECT_EQ(g.bars[1].category, 0);
    EXPECT_NEAR(g.bars[1].rect.left(), g.bars[0].rect.right(), 1e-9);
    // bars[2] opens the next category, 5 Dias. The strict comparison demands a gap between groups,
    // while bars inside a group touch.
    EXPECT_LT(g.bars[1].rect.right(), g.bars[2].rect.left());

    EXPECT_EQ(g.textsOf(ChartGeometry::Text::CategoryLabel), dados.categories);
    // The texts come category by category, Abate before Compra: 29% and 67%, then 71% alone, then
    // 0% and 33%. The empty label of the missing value produces no text at all.
    EXPECT_EQ(g.textsOf(ChartGeometry::Text::ValueLabel), (QStringList{"29%", "67%", "71%", "0%", "33%"}));
    EXPECT_EQ(g.textsOf(ChartGeometry::Text::LegendName), (QStringList{"Abate", "Compra"}));
    // Thousands with a point, as the report prints them.
    EXPECT_EQ(g.textsOf(ChartGeometry::Text::TickLabel),
              (QStringList{"0", "500", "1.000", "1.500", "2.000", "2.500"}));
    // A text may not hang below the baseline, which matters most for the "0%" over a bar without
    // height. The 1e-9 allows for floating-point rounding.
    for (const ChartGeometry::Text& t : g.texts) {
        if (t.role == ChartGeometry::Text::ValueLabel) {
            EXPECT_LE(t.frame.bottom(), g.plot.bottom() + 1e-9) << t.text.toStdString();
        }
    }
}

// Checks that a missing month interrupts a line instead of being bridged or drawn as zero. BOI has
// three present values and VACA one, so four points are expected.
TEST(ChartGeometry, LinesJoinPresentPointsAndBreakAtAMissingMonth)
{
    ChartData dados;
    dados.categories = {"01/2024", "02/2024", "03/2024", "04/2024"};
    dados.series = {{"BOI", Qt::black, {280.0, std::nullopt, 290.0, 300.0}, {"", "", "", "300,00"}},
                    {"VACA", Qt::gray, {std::nullopt, std::nullopt, std::nullopt, 299.5}, {"", "", "", "299,50"}}};
    const ChartGeometry g = Geometria(trep::Chart::Style::Lines, dados);
    ASSERT_EQ(g.points.size(), 4u);
    // 280 -> gap -> 290 -> 300: one segment only, from March to April.
    ASSERT_EQ(g.segments.size(), 1u);
    // points[0] is the 280 of January, points[1] the 290 of March and points[2] the 300 of April,
    // so the one segment runs between the last two.
    EXPECT_EQ(g.segments[0].from, g.points[1].position);
    EXPECT_EQ(g.segments[0].to, g.points[2].position);
    // A line's axis holds the values without going down to zero.
    EXPECT_GT(g.axisMin, 0);
    EXPECT_LE(g.axisMin, 280);
    EXPECT_GE(g.axisMax, 300);
    // Maps a value to its height on the page. The y coordinate grows downwards, so the axis
    // minimum falls on the plot's bottom and the maximum on its top.
    const auto y = [&g](double v) { return g.plot.bottom() - (v - g.axisMin) / (g.axisMax - g.axisMin) * g.plot.height(); };
    for (const ChartGeometry::Point& p : g.points) {
        EXPECT_NEAR(p.position.y(), y(p.value), 1e-9);
        // A point stands in the middle of its category's slot. With the four months here the
        // centres lie at 1/8, 3/8, 5/8 and 7/8 of the plot's width.
        EXPECT_NEAR(p.position.x(), g.plot.left() + (p.category + 0.5) * g.plot.width() / 4, 1e-9);
    }
    // Two labels over nearly the same point do not overlap.
    std::vector<QRectF> rotulos;
    for (const ChartGeometry::Text& t : g.texts)
        if (t.role == ChartGeometry::Text::ValueLabel)
            rotulos.push_back(t.frame);
    // Only "300,00" and "299,50" are non-empty labels. Both belong to April and their values
    // differ by 0.5, so texts placed at the same offset from their points would collide.
    ASSERT_EQ(rotulos.size(), 2u);
    EXPECT_FALSE(rotulos[0].intersects(rotulos[1]));
}

// Every value's text holds its text and lies clear of every bar, every
// marker and every other value's text, inside the chart's frame.
void EsperarRotulosLivres(const ChartGeometry& g, const ChartData& dados, const QRectF& quadro)
{
    // The style passed here serves only to reach the chart's font; the same measure is used for
    // the line charts that are checked.
    trep::FontMeasure medida(trep::Chart(quadro, trep::Chart::Style::Bars).font());
    std::vector<std::pair<QString, QRectF>> rotulos;
    for (const ChartGeometry::Text& t : g.texts)
        if (t.role == ChartGeometry::Text::ValueLabel)
            rotulos.emplace_back(t.text, t.frame);
    // The expected number is counted from the input, so a layout that avoided an overlap by
    // dropping a text would fail here.
    size_t esperados = 0;
    for (const trep::ChartSeries& s : dados.series)
        for (const QString& l : s.labels)
            esperados += l.isEmpty() ? 0 : 1;
    EXPECT_EQ(rotulos.size(), esperados);
    // Gathers what a text must keep clear of. Bars without height are left out, since they cover
    // nothing; a point counts with its whole marker, not just its centre.
    std::vector<QRectF> marcas;
    for (const ChartGeometry::Bar& b : g.bars)
        if (b.rect.height() > 0)
            marcas.push_back(b.rect);
    for (const ChartGeometry::Point& p : g.points) {
        EXPECT_TRUE(p.marker.contains(p.position));
        marcas.push_back(p.marker);
    }
    for (size_t i = 0; i < rotulos.size(); ++i) {
        const auto& [texto, quadroTexto] = rotulos[i];
        SCOPED_TRACE(texto.toStdString());
        // The frame must be at least as wide as the measured text. Otherwise the frames could be
        // clear of each other while the letters still ran over.
        EXPECT_GE(quadroTexto.width(), medida.width(texto));
        EXPECT_TRUE(quadro.contains(quadroTexto));
        EXPECT_LE(quadroTexto.bottom(), g.plot.bottom() + 1e-9);
        // QRectF::intersects is false for rectangles that merely share an edge, so a text may rest
        // directly on a bar or marker.
        for (const QRectF& m : marcas)
            EXPECT_FALSE(quadroTexto.intersects(m)) << "over a mark at " << m.x() << ", " << m.y();
        // Starting at i + 1 compares each pair once and keeps a text from being compared with
        // itself.
        for (size_t j = i + 1; j < rotulos.size(); ++j)
            EXPECT_FALSE(quadroTexto.intersects(rotulos[j].second)) << "over " << rotulos[j].first.toStdString();
    }
}

// Runs crowded layouts through EsperarRotulosLivres, two of lines and two of bars. A new
// arrangement that gives trouble can be added as another entry of casos.
TEST(ChartGeometry, NoValueTextLiesOverAMarkABarOrAnotherText)
{
    QStringList meses;
    // The month is padded to two digits with a zero, giving "01/2026" to "12/2026".
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("%1/2026").arg(m, 2, 10, QLatin1Char('0'));
    // Builds twelve labels, eleven empty ones and the given text, so that only December is
    // labelled and the list matches the length of meses.
    const auto ultimo = [](const char* texto) {
        QStringList l;
        for (int m = 0; m < 11; ++m)
            l << QString();
        return l << QString::fromUtf8(texto);
    };
    // Wraps plain numbers in optionals, the form a series takes; every value in these cases is
    // present.
    const auto serie = [](std::initializer_list<double> v) {
        std::vector<std::optional<double>> valores;
        for (double x : v)
            valores.push_back(x);
        return valores;
    };
    struct Caso {
        const char* nome;
        trep::Chart::Style estilo;
        ChartData dados;
    };
    // In the first case December's VACA and TOURO are 0.75 apart on an axis that has to hold 210
    // to 306. Even over the full 74 of the frame's height that is less than 0.6, far less than a
    // line of text needs.
    const Caso casos[] = {
        // VACA's last price just under TOURO's: its text would sit on TOURO's marker.
        {"a price under another kind's marker", trep::Chart::Style::Lines,
         {meses,
          {{"BOI", Qt::black, serie({290, 292, 288, 295, 297, 299, 301, 300, 302, 303, 305, 306}), ultimo("306,00")},
           {"VACA", Qt::gray, serie({210, 212, 211, 214, 213, 215, 216, 214, 215, 216, 217, 217.45}), ultimo("217,45")},
           {"TOURO", Qt::blue, serie({230, 228, 226, 225, 224, 223, 222, 221, 220, 219, 218.5, 218.2}), ultimo("218,20")}}}},
        // Three kinds ending on nearly one price, every point labelled.
        {"three lines meeting", trep::Chart::Style::Lines,
         {{"10/2026", "11/2026", "12/2026"},
          {{"BOI", Qt::black, serie({250, 260, 270}), {"250,00", "260,00", "270,00"}},
           {"VACA", Qt::gray, serie({240, 262, 270.1}), {"240,00", "262,00", "270,10"}},
           {"TOURO", Qt::blue, serie({245, 259, 269.9}), {"245,00", "259,00", "269,90"}}}}},
        // Twelve months of two series: wide texts over narrow bars.
        {"wide texts over narrow bars", trep::Chart::Style::Bars,
         {meses,
          {{"Abate", Qt::black, serie({9e5, 9.1e5, 8.9e5, 9e5, 9.2e5, 9e5, 8.8e5, 9e5, 9.1e5, 9e5, 9.3e5, 9e5}),
            QStringList(12, QStringLiteral("900.000"))},
           {"Compra", Qt::gray, serie({9.05e5, 9e5, 9e5, 9.1e5, 9e5, 9e5, 9e5, 9.1e5, 9e5, 9.2e5, 9e5, 9.1e5}),
            QStringList(12, QStringLiteral("905.000"))}}}},
        // A low bar beside a tall one: its text goes up past the neighbour's top.
        {"a short bar beside a tall one", trep::Chart::Style::Bars,
         {{"À Vista", "5 Dias", "28 Dias"},
          {{"Abate", Qt::black, serie({100, 17789.31, 2e6}), {"100%", "<1%", "89%"}},
           {"Compra", Qt::gray, serie({2e6, 2e6, 17789.31}), {"48%", "48%", "<1%"}}}}},
    };
    // The same frame goes to the layout and to the check, since the check also demands that no
    // text leaves it.
    const QRectF quadro(10, 20, 180, 74);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EsperarRotulosLivres(Geometria(c.estilo, c.dados, quadro), c.dados, quadro);
    }
}

// Read from the top down, a category's value texts name their points in the
// points' order, however close the points lie and whatever the order of the
// series; and every line's text reads on white as body text does.
TEST(ChartGeometry, ValueTextsKeepTheirPointsOrderAndReadOnWhite)
{
    const auto serie = [](std::initializer_list<double> v) {
        std::vector<std::optional<double>> valores;
        for (double x : v)
            valores.push_back(x);
        return valores;
    };
    // A grey of 176 has a contrast of about 2.2 to 1 on white, well below the 4.5 demanded later,
    // so its text passes only if drawn in a darker colour than its line.
    const QColor palido(176, 176, 176);
    struct Caso {
        const char* nome;
        ChartData dados;
    };
    // Series order and price order differ on purpose: in the first case VACA comes before TOURO
    // but lies lower, 217.45 against 220.99. Stacking the texts in series order would put them the
    // wrong way round.
    const Caso casos[] = {
        // TOURO ends a little above VACA, VACA's series comes first.
        {"two kinds a few reais apart",
         {{"10/2026", "11/2026", "12/2026"},
          {{"BOI", Qt::black, serie({300, 305, 306}), {"", "", "306,00"}},
           {"VACA", QColor(128, 128, 128), serie({210, 214, 217.45}), {"", "", "217,45"}},
           {"TOURO", QColor(0, 0, 128), serie({224, 222, 220.99}), {"", "", "220,99"}},
           {"BÚFALA", palido, serie({190, 195, 199}), {"", "", "199,00"}}}}},
        // Four kinds ending within a real, listed from the lowest.
        {"four ends within a real",
         {{"11/2026", "12/2026"},
          {{"A", palido, serie({200, 218.1}), {"", "218,10"}},
           {"B", Qt::black, serie({201, 218.4}), {"", "218,40"}},
           {"C", QColor(128, 0, 0), serie({202, 218.7}), {"", "218,70"}},
           {"D", QColor(0, 100, 0), serie({203, 219.0}), {"", "219,00"}}}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const ChartGeometry g = Geometria(trep::Chart::Style::Lines, c.dados, {10, 20, 180, 74});
        // pontos holds the expected order, from the points' heights, and textos the obtained one,
        // from the texts' heights. Height comes first in the pair so that sorting goes by it, and
        // as y grows downwards, ascending means from the top down.
        std::map<int, std::vector<std::pair<double, QString>>> pontos, textos;  // per category, by height
        for (const ChartGeometry::Point& p : g.points) {
            // QStringList::value gives an empty string for an index out of range, so a series with
            // fewer labels than points counts as unlabelled there. Points without a label are left
            // out of the comparison.
            const QString rotulo = c.dados.series[size_t(p.series)].labels.value(p.category);
            if (!rotulo.isEmpty())
                pontos[p.category].push_back({p.position.y(), rotulo});
        }
        // A text is traced back to its point by its series and its horizontal centre. This relies
        // on the layout moving a text only up or down; one shifted sideways by more than 1e-6
        // would be missing from textos and fail the comparison.
        for (const ChartGeometry::Text& t : g.texts)
            if (t.role == ChartGeometry::Text::ValueLabel)
                for (const ChartGeometry::Point& p : g.points)
                    if (p.series == t.series && std::abs(p.position.x() - t.frame.center().x()) < 1e-6)
                        textos[p.category].push_back({t.frame.center().y(), t.text});
        // Without this, data that yielded no labelled points would skip the loop below and pass
        // with nothing compared.
        ASSERT_FALSE(pontos.empty());
        for (auto& [categoria, lista] : pontos) {
            std::sort(lista.begin(), lista.end());
            // Indexing the map creates an empty list for a category that got no texts, so their
            // absence shows as a difference in the comparison below.
            std::sort(textos[categoria].begin(), textos[categoria].end());
            QStringList esperado, obtido;
            for (const auto& p : lista)
                esperado << p.second;
            for (const auto& t : textos[categoria])
                obtido << t.second;
            EXPECT_EQ(obtido, esperado) << "category " << categoria;
        }
    }
    // Drawn on a page: every text of the chart of four kinds, the pale one
    // included, reads on white.
    trep::Report relatorio;
    // The band has to hold the whole chart: it starts at 2 and is 74 high, ending at 76 of the 80.
    relatorio.definition().body().detail().setHeight(80);
    relatorio.definition().body().detail().addChart({10, 2, 180, 74}, trep::Chart::Style::Lines).setData(casos[0].dados);
    const std::shared_ptr<const trep::Document> doc = relatorio.prepare();
    ASSERT_EQ(doc->pageCount(), 1);
    const trep::Page& pagina = doc->page(0);
    // Makes sure BÚFALA's text, the one of the pale series, is really on the page; otherwise the
    // contrast loop below could pass without having met it.
    ASSERT_GE(pagina.find(QStringLiteral("199,00")), 0);
    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    // The picture is for a person to look at and nothing is asserted about it; without the
    // variable the step is skipped.
    if (!pasta.isEmpty()) {
        QImage imagem(QSize(860, 480), QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        trep::PagePainter(*doc, pintor, 4.0).paint(0);
        // The painter has to be finished with the image before the image is saved.
        pintor.end();
        imagem.save(QDir(pasta).filePath(QStringLiteral("chart_line_labels.png")));
    }
    // A text holds an index into the document's fonts, and the colour is part of the font, so the
    // check sees the colour the text was laid out with, not that of its series.
    for (size_t i = 0; i < pagina.texts.size(); ++i)
        EXPECT_GE(trep::contrastRatio(doc->fonts().at(pagina.texts[i].font).color, Qt::white), 4.5)
            << pagina.textAt(i).toStdString();
    for (const QColor& cor : {palido, QColor(128, 128, 128), QColor(0, 0, 128), QColor(Qt::gray), QColor(Qt::yellow)}) {
        SCOPED_TRACE(cor.name().toStdString());
        EXPECT_GE(trep::contrastRatio(trep::readableOnWhite(cor), Qt::white), 4.5);
        // Only the lightness may change noticeably, so that a text is still recognised as its
        // line's. Qt gives a hue of -1 for a grey, so a grey that stays grey compares -1 with -1.
        EXPECT_NEAR(trep::readableOnWhite(cor).hue(), cor.hue(), 2);
    }
    EXPECT_EQ(trep::readableOnWhite(QColor(0, 0, 128)), QColor(0, 0, 128)) << "a dark colour stays as it is";
    // Pins the scale of the measure: (1 + 0.05) / (0 + 0.05) = 21, the highest contrast there is.
    // The threshold of 4.5 has its meaning only on this scale.
    EXPECT_NEAR(trep::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

// The unit has to find its place in the corner left of the plot and above it, whether or not a
// legend is there. It is laid out without Geometria because that helper sets no axis title.
TEST(ChartGeometry, TheValueAxisNamesItsUnitOverItsTicks)
{
    // The empty series name is what leaves the legend out; the remaining data is the same in both
    // rounds.
    for (const QString serie : {QStringLiteral("Abate"), QString()}) {
        SCOPED_TRACE(serie.isEmpty() ? "without a legend" : "with a legend");
        ChartData dados;
        dados.categories = {"À Vista", "5 Dias"};
        dados.series = {{serie, Qt::black, {1000.0, 2500.0}, {"29%", "71%"}}};
        const QRectF quadro(10, 20, 180, 70);
        trep::Chart chart(quadro, trep::Chart::Style::Bars);
        chart.setAxisTitle(QStringLiteral("R$/@"));
        trep::FontMeasure medida(chart.font());
        const ChartGeometry g = trep::layoutChart(chart, dados, quadro, medida, PtBr());
        ASSERT_EQ(g.textsOf(ChartGeometry::Text::AxisTitle), QStringList{QStringLiteral("R$/@")});
        // The assertion above has established that there is exactly one title, so the loop below
        // ends with its frame.
        QRectF unidade;
        for (const ChartGeometry::Text& t : g.texts)
            if (t.role == ChartGeometry::Text::AxisTitle)
                unidade = t.frame;
        EXPECT_LE(unidade.right(), g.plot.left());
        EXPECT_LE(unidade.bottom(), g.plot.top());
        for (const ChartGeometry::Text& t : g.texts)
            if (t.role != ChartGeometry::Text::AxisTitle)
                EXPECT_FALSE(unidade.intersects(t.frame)) << t.text.toStdString();
    }
}

TEST(ChartGeometry, TheValueAxisRunsInRoundSteps)
{
    // The limits are the data's ends widened to whole steps: 186.2 to 262.4 in steps of 20 becomes
    // 180 to 280, and -300 to 900 in steps of 250 becomes -500 to 1000. Where low equals high the
    // axis still gets a span, 220 to 280 around 250 and 0 to 1 for all zeros, which keeps a
    // division by max - min from being one by zero.
    const struct {
        double low, high;
        bool fromZero;
        double min, max, step;
    } casos[] = {
        {0, 2500, true, 0, 2500, 500},       {0, 10422934, true, 0, 12500000, 2500000},
        {186.2, 262.4, false, 180, 280, 20}, {250, 250, false, 220, 280, 20},
        {0, 0, true, 0, 1, 0.2},             {-300, 900, true, -500, 1000, 250},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        const trep::ChartAxis a = trep::chartAxis(c.low, c.high, c.fromZero);
        EXPECT_DOUBLE_EQ(a.min, c.min);
        EXPECT_DOUBLE_EQ(a.max, c.max);
        EXPECT_DOUBLE_EQ(a.step, c.step);
    }
}

// ---- The months, over the plant -------------------------------------------------

testsupport::ProgramPlant& g_planta = testsupport::ProgramPlant::add(QStringLiteral("graficos"), testsupport::SummaryPlantRows());

// A filter over one whole calendar month of company 1. The last day is found by going to the next
// month's first and back one, so 1 March gives 1 April and then 31 March, and the length of
// February needs no special case.
FiltrosRelatorio Mes(int ano, int mes)
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = 1;
    f.DataInicial = QDate(ano, mes, 1);
    f.DataFinal = f.DataInicial.addMonths(1).addDays(-1);
    return f;
}

// Loads the summary and the charts' data from one and the same filter, which is what lets the
// tests compare figures between the two.
struct Resumo {
    DadosSintetico dados;
    DadosGraficos graficos;
    tdb::Query prazos;
    explicit Resumo(const FiltrosRelatorio& f)
    {
        // The payment terms are loaded first because Executar is handed them.
        CarregarPrazoPagamento(prazos);
        dados.Executar(f, prazos);
        graficos.Abrir(f);
    }
};

// Adds up a column by row number, without moving through the data set; a set with no rows gives 0.
double Soma(const tdb::DataSet& ds, const char* campo)
{
    double soma = 0;
    for (int r = 0; r < ds.rowCount(); ++r)
        soma += ds.value(r, ds.fieldIndex(QString::fromLatin1(campo))).toDouble();
    return soma;
}

// The window is the period's month and the eleven before it. For March 2024 index 0 is 04/2023, 8
// is 12/2023, 9 is 01/2024 and 11 is 03/2024; the expected arrays below are to be read with these
// positions.
TEST(DadosGraficos, TwelveMonthsEndWithThePeriodAndPriceAsTheSummaryDoes)
{
    Resumo r(Mes(2024, 3));
    const QStringList meses = r.graficos.Meses();
    ASSERT_EQ(meses.size(), 12);
    EXPECT_EQ(meses.first(), QStringLiteral("04/2023"));
    EXPECT_EQ(meses.last(), QStringLiteral("03/2024"));

    // December has no purchases; the reception at 23:59 on 31 January counts
    // in January; the reception of type X in November counts nowhere.
    const std::array<double, 12> compras = r.graficos.ValorCompraPorMes();
    // January 1200, February 500 and March 2500 take the last three places. A month without
    // purchases is a plain 0 here, unlike the prices below, where it is an empty optional.
    const std::array<double, 12> esperado = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1200, 500, 2500};
    EXPECT_EQ(compras, esperado);
    // The period's month is the summary's purchase total.
    EXPECT_DOUBLE_EQ(compras[11], Soma(r.dados.Q_Compras, "VALOR_NOTA"));

    // March 2023 lies before the twelve months.
    const std::vector<DadosGraficos::Especie> especies = r.graficos.ValorArrobaPorEspecie();
    ASSERT_EQ(especies.size(), 2u);
    EXPECT_EQ(especies[0].descricao, QStringLiteral("BOI"));
    EXPECT_EQ(especies[1].descricao, QStringLiteral("VACA"));
    const std::optional<double> nada;
    // The prices are those of 06/2023, 01/2024 and 03/2024. A month without a price must stay
    // empty: a 0 would draw the line down to the axis instead of breaking it.
    const std::array<std::optional<double>, 12> boi = {nada, nada, 280.0, nada, nada, nada, nada, nada, nada, 290.0, nada, 300.0};
    const std::array<std::optional<double>, 12> vaca = {nada, nada, nada, nada, nada, nada, nada, nada, nada, nada, nada, 250.0};
    EXPECT_EQ(especies[0].valorArroba, boi);
    EXPECT_EQ(especies[1].valorArroba, vaca);
    // The period's month agrees with the summary's own value per arroba.
    for (int linha = 0; linha < r.dados.Q_Abate.rowCount(); ++linha) {
        const QString genero = r.dados.Q_Abate.value(linha, r.dados.Q_Abate.fieldIndex("DESCRICAO_GENERO")).toString();
        const double valor = r.dados.Q_Abate.value(linha, r.dados.Q_Abate.fieldIndex("VALOR_ARROBA")).toDouble();
        // Any kind other than BOI is looked up as VACA, which fits the two kinds found above. The
        // dereference needs a price in the period's month, the last place of both expected arrays.
        EXPECT_EQ(*especies[genero == QStringLiteral("BOI") ? 0 : 1].valorArroba[11], valor) << genero.toStdString();
    }
}

// Follows the figures into the three ChartData builders: purchases per month, price per arroba by
// kind, and the split by payment term.
TEST(DadosGraficos, TheChartsDataComesFromTheMonthsAndTheSplit)
{
    Resumo r(Mes(2024, 3));
    const ChartData compras = GraficoCompras(r.graficos);
    ASSERT_EQ(compras.series.size(), 1u);
    EXPECT_EQ(compras.categories, r.graficos.Meses());
    EXPECT_EQ(compras.series[0].labels.mid(9), (QStringList{"1.200", "500", "2.500"}));
    // December's 0 is a present value, so it keeps a label and, below, a bar of no height. That is
    // why twelve bars are expected and not fewer.
    EXPECT_EQ(compras.series[0].labels.at(8), QStringLiteral("0"));

    // Heights: January's bar is 1200 / 2500 of March's, December's none.
    const ChartGeometry g = Geometria(trep::Chart::Style::Bars, compras);
    ASSERT_EQ(g.bars.size(), 12u);
    EXPECT_EQ(g.bars[8].rect.height(), 0);
    // The ratio, 0.48, needs no knowledge of the axis maximum, which cancels out; it holds because
    // bars are measured from zero.
    EXPECT_NEAR(g.bars[9].rect.height() / g.bars[11].rect.height(), 1200.0 / 2500.0, 1e-9);

    const ChartData arroba = GraficoArroba(r.graficos);
    ASSERT_EQ(arroba.series.size(), 2u);
    EXPECT_EQ(arroba.series[0].name, QStringLiteral("BOI"));
    // The latest month of each kind carries its value.
    EXPECT_EQ(arroba.series[0].labels.at(11), QStringLiteral("300,00"));
    EXPECT_EQ(arroba.series[1].labels.at(11), QStringLiteral("250,00"));
    // January has a price, 290, yet no text: only the latest month of a kind is labelled.
    EXPECT_EQ(arroba.series[0].labels.at(9), QString());

    const ChartData prazo = GraficoPrazo(r.dados.Q_ResumoPorPrazoPagamento);
    const tdb::DataSet& resumo = r.dados.Q_ResumoPorPrazoPagamento;
    // Must hold before the loop, which uses the row number as an index into the chart's
    // categories, values and labels.
    ASSERT_EQ(prazo.categories.size(), resumo.rowCount());
    for (int linha = 0; linha < resumo.rowCount(); ++linha) {
        EXPECT_EQ(prazo.categories.at(linha), resumo.value(linha, resumo.fieldIndex("DESCRICAO")).toString());
        EXPECT_EQ(*prazo.series[0].values[linha], resumo.value(linha, resumo.fieldIndex("VALOR_ABATE")).toDouble());
        EXPECT_EQ(*prazo.series[1].values[linha], resumo.value(linha, resumo.fieldIndex("VALOR_COMPRA")).toDouble());
        // The plain percentage is right as long as no bracket of the plant has a value above zero
        // with a share of 0; such a bracket would read "<1%", as the next test shows.
        EXPECT_EQ(prazo.series[0].labels.at(linha),
                  QString::number(resumo.value(linha, resumo.fieldIndex("PERCENTUAL_ABATE")).toInt()) + "%");
    }
}

// A bracket with a visible bar never reads "0%".
TEST(DadosGraficos, AShareBelowHalfAPercentReadsLessThanOne)
{
    // The summary is built by hand, so the shares can be set freely without rows in a database
    // that lead to them.
    tdb::DataSet resumo;
    const auto numero = [](const char* nome) { return tdb::FieldDef{nome, tdb::FieldType::Float, QString(), 0}; };
    resumo.setFields({tdb::FieldDef{"DESCRICAO", tdb::FieldType::String, QString(), 0}, numero("VALOR_ABATE"),
                      numero("PERCENTUAL_ABATE"), numero("VALOR_COMPRA"), numero("PERCENTUAL_COMPRA")});
    // The cells follow the order of the fields above. The value decides how a share of 0 reads:
    // 17789.31 bought at À Vista gives "<1%", while the 0.0 slaughtered at 5 Dias gives "0%". A
    // share of 1.0 stays "1%".
    resumo.setRows({{QStringLiteral("À Vista"), 2e6, 99.0, 17789.31, 0.0},
                    {QStringLiteral("5 Dias"), 0.0, 0.0, 2390836.14, 100.0},
                    {QStringLiteral("28 Dias"), 9000.0, 1.0, 0.0, 0.0}});
    resumo.open();
    const ChartData prazo = GraficoPrazo(resumo);
    ASSERT_EQ(prazo.series.size(), 2u);
    EXPECT_EQ(prazo.series[0].labels, (QStringList{"99%", "0%", "1%"}));
    EXPECT_EQ(prazo.series[1].labels, (QStringList{"<1%", "100%", "0%"}));
}

// Seen from January 2024 the window is 02/2023 to 01/2024. VACA's price of 03/2024 lies outside
// it, so the kind gets no series at all, not an empty one.
TEST(DadosGraficos, APeriodOfOneKindDrawsOneLine)
{
    Resumo r(Mes(2024, 1));
    ASSERT_EQ(r.dados.Q_Abate.rowCount(), 1);
    const ChartData arroba = GraficoArroba(r.graficos);
    ASSERT_EQ(arroba.series.size(), 1u);
    EXPECT_EQ(arroba.series[0].name, QStringLiteral("BOI"));
    EXPECT_EQ(arroba.categories.first(), QStringLiteral("02/2023"));
    const ChartGeometry g = Geometria(trep::Chart::Style::Lines, arroba);
    // March and June 2023, January 2024: no two months in a row, no segment.
    ASSERT_EQ(g.points.size(), 3u);
    // The 270 of March 2023 is inside this window, though it falls just before the one that ends
    // in March 2024.
    EXPECT_EQ(g.points[0].value, 270);
    EXPECT_TRUE(g.segments.empty());
}

// ---- The page in the summary ------------------------------------------------------

int PaginaCom(const trep::Document& doc, const QString& texto)
{
    // Gives the first page holding the text, or -1. When a test finds a title on the last page
    // this way, it has also shown that no earlier page carries it.
    for (int p = 0; p < doc.pageCount(); ++p)
        if (doc.page(p).find(texto) >= 0)
            return p;
    return -1;
}

// Prepares one report three times: without the charts, with them, and without them again. r is
// declared before the report, so the data outlives the report that was given it.
TEST(GraficosResumo, ThePageFollowsTheSummaryOnlyWhenAskedFor)
{
    Resumo r(Mes(2024, 3));
    RB_Relatorio relatorio(r.dados);
    // The page count without charts is taken from the report itself, so the test doesn't depend on
    // how long the summary is.
    const int semGraficos = relatorio.report().prepare()->pageCount();
    EXPECT_EQ(PaginaCom(*relatorio.report().document(), GraficosResumo::TituloPrazo), -1);

    relatorio.DefinirGraficos(&r.graficos);
    const std::shared_ptr<const trep::Document> doc = relatorio.report().prepare();
    ASSERT_EQ(doc->pageCount(), semGraficos + 1);
    const int ultima = doc->pageCount() - 1;
    for (const QString& titulo : {GraficosResumo::TituloPrazo, GraficosResumo::TituloArroba, GraficosResumo::TituloCompras})
        EXPECT_EQ(PaginaCom(*doc, titulo), ultima) << titulo.toStdString();
    // The page carries the report's header and footer.
    EXPECT_GE(doc->page(ultima).find(RB_Relatorio::Titulo), 0);
    // The chart page is the last, so its number and the total are the same. This shows that the
    // total in the footer counts the added page.
    EXPECT_GE(doc->page(ultima).find(QStringLiteral("Página %1 de %2").arg(ultima + 1).arg(ultima + 1)), 0);
    for (const char* texto : {"03/2024", "04/2023", "2.500", "1.200", "300,00", "250,00", "BOI", "VACA", "À Vista"})
        EXPECT_GE(doc->page(ultima).find(QString::fromUtf8(texto)), 0) << texto;
    // Every text on white reads as body text does (white ones sit on the black bars).
    const trep::Page& pagina = doc->page(ultima);
    for (size_t i = 0; i < pagina.texts.size(); ++i) {
        const QColor cor = doc->fonts().at(pagina.texts[i].font).color;
        // White texts are passed over, as their contrast with white would be 1 and they are not
        // read against the page.
        if (cor != QColor(Qt::white))
            EXPECT_GE(trep::contrastRatio(cor, Qt::white), 4.5) << pagina.textAt(i).toStdString();
    }

    // A null pointer takes the page out again, and the count must fall back to the first one: the
    // setting leaves nothing behind in the report.
    relatorio.DefinirGraficos(nullptr);
    EXPECT_EQ(relatorio.report().prepare()->pageCount(), semGraficos);
}

// ---- rmbatch --charts -------------------------------------------------------------

QString Pdf(const QString& nome, const FiltrosRelatorio& f)
{
    // The file goes to the tests' scratch folder under the given name; the path is returned for
    // the tools that read it afterwards.
    const QString arquivo = QDir(testmain::scratchDir()).filePath(nome);
    QProcess p;
    // Runs the real program as its own process against the same plant, with the filter's dates
    // written day first.
    p.start(QStringLiteral(RM_BINARY_DIR "/host/rmbatch"),
            g_planta.plant().connectionArgs()
                + QStringList{"--company", "1", "--from", f.DataInicial.toString("dd/MM/yyyy"), "--to",
                              f.DataFinal.toString("dd/MM/yyyy"), "--mode", "summary", "--pdf", arquivo, "--charts"});
    // waitForFinished is false when the program could not be started as well as when it runs past
    // the two minutes.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        // QFile::copy does not overwrite, so a copy left by an earlier run has to be removed first
        // or it would stay in place.
        QFile::remove(QDir(pasta).filePath(nome));
        QFile::copy(arquivo, QDir(pasta).filePath(nome));
        // The page of charts as a picture, to look at.
        QProcess png;
        // Draws page 2 alone, where the charts are. With -singlefile the name gets no page number,
        // so the picture is called after the PDF, with its own extension.
        png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                               QStringLiteral("2"), QStringLiteral("-png"), QStringLiteral("-r"),
                                               QStringLiteral("110"), QStringLiteral("-singlefile"), arquivo,
                                               QDir(pasta).filePath(QFileInfo(nome).completeBaseName())});
        EXPECT_TRUE(png.waitForFinished(60000));
    }
    return arquivo;
}

// Returns what a command-line tool writes to its standard output. A tool that fails and prints
// nothing is caught by the callers, as each of them expects certain content.
QString Executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Checks the finished file from outside, with the poppler tools, and not through the program's own
// document: number of pages, texts of the chart page, and images.
TEST(RmBatchCharts, ThePdfPageIsVectorWithTheChartsTexts)
{
    // Each period comes with texts that its charts alone would bring: the first and last month or
    // an empty one, amounts and prices as formatted, the kinds and the axis units.
    const struct {
        const char* arquivo;
        FiltrosRelatorio periodo;
        QStringList textos;
    } casos[] = {
        // December 2023 has no purchases.
        {"graficos-mes-sem-compras.pdf", Mes(2024, 3), {"12/2023", "03/2024", "2.500", "300,00", "VACA", "R$", "R$/@"}},
        // January 2024 slaughtered one kind.
        {"graficos-uma-especie.pdf", Mes(2024, 1), {"02/2023", "01/2024", "1.200", "290,00", "BOI"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString pdf = Pdf(QString::fromLatin1(c.arquivo), c.periodo);
        const QString paginas = Executar(QStringLiteral("pdfinfo"), {pdf});
        // One page of summary and one of charts. The line break in the pattern keeps a number such
        // as 20 from matching.
        EXPECT_TRUE(paginas.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << paginas.toStdString();
        // Reads from page 2 to the end, so the texts cannot be found on the summary's page by
        // mistake; the final dash sends the text to standard output.
        const QString texto = Executar(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), pdf, QStringLiteral("-")});
        for (const QString& t : c.textos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        EXPECT_TRUE(texto.contains(GraficosResumo::TituloCompras));
        // No picture anywhere: bars, lines and texts are drawn as vectors.
        const QStringList imagens = Executar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(imagens.size(), 2) << imagens.join('\n').toStdString();  // the two heading lines only
    }
}

} // namespace
