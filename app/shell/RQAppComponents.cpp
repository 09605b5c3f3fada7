/*
 * Builds the process-wide component set on first use; later calls share it.
 */
#include "app/shell/RQAppComponents.h"

RQAppComponents& RQAppComponents::shared()
{
    static RQAppComponents components;
    return components;
}
