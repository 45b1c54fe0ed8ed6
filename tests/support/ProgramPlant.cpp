/*
 * Ties one PlantFixture to gtest's global set-up and tear-down, so all tests of a program share
 * its rows.
 */
#include "support/ProgramPlant.h"

#include "support/PgCluster.h"

namespace testsupport {

ProgramPlant& ProgramPlant::add(const QString& stem, const QStringList& rows)
{
    // Global environments are torn down in reverse order, so the cluster must come before the
    // plant.
    if (PlantFixture::postgresRequested())
        PgCluster::shared();
    auto* plant = new ProgramPlant(stem, rows);
    ::testing::AddGlobalTestEnvironment(plant);  // gtest owns it
    return *plant;
}

ProgramPlant::ProgramPlant(const QString& stem, const QStringList& rows) : m_stem(stem), m_rows(rows) {}

void ProgramPlant::SetUp()
{
    m_plant = std::make_unique<PlantFixture>(m_stem);
    m_plant->exec(m_rows);
}

void ProgramPlant::TearDown()
{
    m_plant.reset();
}

} // namespace testsupport
