#include "app/RQAppComponents.h"

RQAppComponents& RQAppComponents::shared()
{
    static RQAppComponents components;
    return components;
}
