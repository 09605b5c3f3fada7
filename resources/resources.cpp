// The resources themselves are compiled in by qt_add_resources; this file only
// gives the library a translation unit of its own.
namespace rq_resources_anchor {
int anchor = 0;
}
