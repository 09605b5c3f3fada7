#pragma once

#include <QString>

// The build type compiled into the application: "Production" for this
// product, "Beta" for a beta build.
inline QString rqBuildType()
{
    return QStringLiteral("Production");
}

inline bool rqIsBeta()
{
    return rqBuildType() == QLatin1String("Beta");
}
