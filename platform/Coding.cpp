#include "platform/Coding.h"

namespace platform {

QStringList Coding::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("NSObject")};
}

} // namespace platform
