#pragma once
#include "support/PlantFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// One plant for the whole test program (a PlantFixture: SQLite, or the test
// cluster when RM_TEST_BACKEND=postgres), loaded with `rows` when the tests
// start and dropped when they end. add() registers it with the test program
// after the shared cluster, which is so torn down after it: call it at
// namespace scope, before the tests run.
class ProgramPlant : public ::testing::Environment {
public:
    static ProgramPlant& add(const QString& stem, const QStringList& rows);

    void SetUp() override;
    void TearDown() override;
    PlantFixture& plant() { return *m_plant; }

private:
    ProgramPlant(const QString& stem, const QStringList& rows);

    QString m_stem;
    QStringList m_rows;
    std::unique_ptr<PlantFixture> m_plant;
};

} // namespace testsupport
