/*
 * Sets a body's pipeline and appends its groups, which the body owns.
 */
#include "platform/report/ReportBody.h"

namespace trep {

ReportBody::ReportBody(const Pipeline* pipeline)
    : m_pipeline(pipeline)
{
}

Group& ReportBody::addGroup(const QString& field)
{
    // Held by pointer, so references returned earlier survive the vector's growth.
    m_groups.push_back(std::make_unique<Group>(field));
    return *m_groups.back();
}

} // namespace trep
