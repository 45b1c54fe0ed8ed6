/*
 * Gets a report's datasets as JSON from the batch program and compares two such results. The
 * program writes a file, which is read back and parsed into an object of datasets, each an array
 * of row objects. The comparison stops at the first difference in shape but goes on past differing
 * values, so one run lists them together.
 */
#include "support/BackendJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace testsupport {

QJsonObject batchJson(const QString& rmbatch, const QStringList& connection, const QString& mode, const QStringList& options,
                      const QString& file)
{
    QProcess batch;
    batch.start(rmbatch,
                connection + options + QStringList{QStringLiteral("--mode"), mode, QStringLiteral("--json"), file});
    // Running out of the five minutes counts as a failure just as a non-zero exit code does.
    if (!batch.waitForFinished(300000) || batch.exitCode() != 0) {
        ADD_FAILURE() << "rmbatch " << mode.toStdString() << ": " << batch.readAllStandardError().toStdString();
        return {};
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "rmbatch wrote no " << file.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object();
}

namespace {

// A value in cents as its decimal reads: sums the databases leave unrounded
// (the purchases' weight x price) carry binary noise far below a cent, which
// is dropped first, so 164700.84499999997 and 164700.845 are both 164700.85.
long long cents(double value)
{
    // 164700.84499999997 becomes 164700845000 millionths here, then 16470084.5 cents, which
    // llround takes away from zero to 16470085.
    const double micro = std::round(value * 1e6);
    return std::llround(micro / 1e4);
}

} // namespace

void expectSameData(const QJsonObject& sqlite, const QJsonObject& postgres)
{
    // keys() comes sorted, so the order in the files does not matter. ASSERT leaves the function,
    // because the loops index both sides with the same keys and row numbers.
    ASSERT_EQ(sqlite.keys(), postgres.keys());
    for (const QString& dataset : sqlite.keys()) {
        const QJsonArray a = sqlite[dataset].toArray();
        const QJsonArray b = postgres[dataset].toArray();
        ASSERT_EQ(a.size(), b.size()) << dataset.toStdString();
        for (int row = 0; row < a.size(); ++row) {
            const QJsonObject ra = a[row].toObject();
            const QJsonObject rb = b[row].toObject();
            ASSERT_EQ(ra.keys(), rb.keys()) << dataset.toStdString();
            for (const QString& column : ra.keys()) {
                if (column == QLatin1String("P_USUARIO"))
                    continue;
                const QJsonValue va = ra[column];
                const QJsonValue vb = rb[column];
                const std::string where = dataset.toStdString() + "[" + std::to_string(row) + "]." + column.toStdString();
                if (va.isDouble() && vb.isDouble()) {
                    EXPECT_EQ(cents(va.toDouble()), cents(vb.toDouble())) << where << ": " << va.toDouble() << " / " << vb.toDouble();
                    // Catches what the cents hide: 0.001 and 0.002 are both 0 cents but fail here.
                    // The tolerance is relative above 1 and a flat 1e-8 below it.
                    EXPECT_NEAR(va.toDouble(), vb.toDouble(), 1e-8 * std::max(1.0, std::abs(va.toDouble()))) << where;
                } else {
                    EXPECT_EQ(va, vb) << where;
                }
            }
        }
    }
}

} // namespace testsupport
