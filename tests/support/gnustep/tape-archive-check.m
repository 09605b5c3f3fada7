// Reads a tape archive with GNUstep's NSKeyedUnarchiver, an unarchiver
// written apart from this project, and prints every field it decoded, one
// "path=value" line each, for the test to compare with what was saved.
// GNUstep has no keyed decoder for calendar dates and time zones, so the
// two small classes below decode those forms; a zone's data must be a
// referenced data object, as every other data value.
#import <Foundation/Foundation.h>

static NSMutableArray* lines;

static void put(NSString* path, id value)
{
    [lines addObject:[NSString stringWithFormat:@"%@=%@", path, value ? value : @"(nil)"]];
}

@interface CheckTimeZone : NSObject {
@public
    NSString* name;
    NSUInteger dataLength;
}
@end
@implementation CheckTimeZone
- (id)initWithCoder:(NSCoder*)coder
{
    self = [super init];
    name = [[coder decodeObjectForKey:@"NS.name"] retain];
    id data = [coder decodeObjectForKey:@"NS.data"];
    if (data && ![data isKindOfClass:[NSData class]])
        [NSException raise:NSInvalidArgumentException format:@"zone data is not a data object"];
    dataLength = [data length];
    return self;
}
@end

@interface CheckCalendarDate : NSObject {
@public
    double time;
    CheckTimeZone* zone;
    NSString* format;
}
@end
@implementation CheckCalendarDate
- (id)initWithCoder:(NSCoder*)coder
{
    self = [super init];
    time = [coder decodeDoubleForKey:@"NS.time"];
    zone = [[coder decodeObjectForKey:@"NS.timezone"] retain];
    format = [[coder decodeObjectForKey:@"NS.format"] retain];
    return self;
}
- (NSString*)description
{
    return [NSString stringWithFormat:@"%.0f|%@|%@|%lu", time, zone ? zone->name : @"", format,
                                      (unsigned long)(zone ? zone->dataLength : 0)];
}
@end

static NSString* dateText(id date)
{
    if ([date isKindOfClass:[NSDate class]])
        return [NSString stringWithFormat:@"%.0f", [date timeIntervalSinceReferenceDate]];
    return [date description];
}

@interface RQTimecode : NSObject {
@public
    int h, m, s, f;
}
@end
@implementation RQTimecode
- (id)initWithCoder:(NSCoder*)coder
{
    self = [super init];
    f = [coder decodeIntForKey:@"timecode-frames"];
    h = [coder decodeIntForKey:@"timecode-hours"];
    m = [coder decodeIntForKey:@"timecode-minutes"];
    s = [coder decodeIntForKey:@"timecode-seconds"];
    return self;
}
- (NSString*)description
{
    return [NSString stringWithFormat:@"%02d:%02d:%02d;%02d", h, m, s, f];
}
@end

@interface RQBaseModel : NSObject
@end
@implementation RQBaseModel
@end

@interface RQVideoClip : RQBaseModel
@end
@implementation RQVideoClip
- (id)initWithCoder:(NSCoder*)c
{
    self = [super init];
    NSString* p = [NSString stringWithFormat:@"clip.%@", [c decodeObjectForKey:@"video-clip-unique-id"]];
    put([p stringByAppendingString:@".name"], [c decodeObjectForKey:@"video-clip-name"]);
    put([p stringByAppendingString:@".tape"],
        [[c decodeObjectForKey:@"video-tape"] isKindOfClass:NSClassFromString(@"RQVideoSource")] ? @"yes" : @"no");
    put([p stringByAppendingString:@".duration"], [NSNumber numberWithFloat:[c decodeFloatForKey:@"video-clip-duration-seconds"]]);
    put([p stringByAppendingString:@".size"], [NSNumber numberWithLongLong:[c decodeInt64ForKey:@"video-clip-size-in-bytes"]]);
    put([p stringByAppendingString:@".recorded"], dateText([c decodeObjectForKey:@"video-clip-date-recorded"]));
    put([p stringByAppendingString:@".imported"], dateText([c decodeObjectForKey:@"video-clip-date-imported"]));
    put([p stringByAppendingString:@".description"], [c decodeObjectForKey:@"video-clip-description"]);
    put([p stringByAppendingString:@".fromDV"], [NSNumber numberWithBool:[c decodeBoolForKey:@"video-clip-date-came-from-dv"]]);
    put([p stringByAppendingString:@".original"], [c decodeObjectForKey:@"video-clip-path-to-original-clip"]);
    put([p stringByAppendingString:@".created"], dateText([c decodeObjectForKey:@"video-clip-original-clip-creation-date"]));
    put([p stringByAppendingString:@".in"], [c decodeObjectForKey:@"video-clip-timecode-in"]);
    put([p stringByAppendingString:@".out"], [c decodeObjectForKey:@"video-clip-timecode-out"]);
    put([p stringByAppendingString:@".offset"], [NSNumber numberWithLongLong:[c decodeInt64ForKey:@"video-clip-offset"]]);
    put([p stringByAppendingString:@".offsetFrames"], [NSNumber numberWithInt:[c decodeIntForKey:@"video-clip-offset-in-frames"]]);
    put([p stringByAppendingString:@".split"], [NSNumber numberWithBool:[c decodeBoolForKey:@"video-clip-has-been-split"]]);
    put([p stringByAppendingString:@".durationTime"], [NSNumber numberWithLongLong:[c decodeInt64ForKey:@"video-clip-duration-in-movie-time"]]);
    put([p stringByAppendingString:@".durationFrames"], [NSNumber numberWithInt:[c decodeIntForKey:@"video-clip-duration-in-frames"]]);
    put([p stringByAppendingString:@".categorization"], [NSNumber numberWithInt:[c decodeIntForKey:@"video-clip-categorization"]]);
    put([p stringByAppendingString:@".importOrdering"], [NSNumber numberWithInt:[c decodeIntForKey:@"video-clip-import-ordering"]]);
    put([p stringByAppendingString:@".guid"], [c decodeObjectForKey:@"video-clip-globally-unique-id"]);
    put([p stringByAppendingString:@".keywords"],
        [[c decodeObjectForKey:@"video-clip-keyword-ids"] componentsJoinedByString:@","]);
    put([p stringByAppendingString:@".captured"], [NSNumber numberWithBool:[c decodeBoolForKey:@"video-clip-was-captured"]]);
    put([p stringByAppendingString:@".anamorphic"], [NSNumber numberWithBool:[c decodeBoolForKey:@"video-clip-is-anamorphic"]]);
    put([p stringByAppendingString:@".fsname"], [c decodeObjectForKey:@"video-clip-filesystem-name"]);
    put([p stringByAppendingString:@".type"], [NSNumber numberWithInt:[c decodeIntForKey:@"video-clip-type"]]);
    put([p stringByAppendingString:@".extension"], [c decodeObjectForKey:@"video-clip-compressed-movie-extension"]);
    return self;
}
@end

@interface RQClipGroup : RQBaseModel
@end
@implementation RQClipGroup
- (id)initWithCoder:(NSCoder*)c
{
    self = [super init];
    NSString* p = [NSString stringWithFormat:@"group.%@", [c decodeObjectForKey:@"clip-group-name"]];
    put([p stringByAppendingString:@".parent"], [c decodeObjectForKey:@"clip-group-parent-container"] ? @"yes" : @"no");
    put([p stringByAppendingString:@".clips"],
        [NSNumber numberWithUnsignedInteger:[[c decodeObjectForKey:@"clip-group-clips"] count]]);
    put([p stringByAppendingString:@".groups"],
        [NSNumber numberWithUnsignedInteger:[[c decodeObjectForKey:@"clip-group-clip-groups"] count]]);
    put([p stringByAppendingString:@".description"], [c decodeObjectForKey:@"clip-group-description"]);
    return self;
}
@end

@interface RQVideoSource : RQBaseModel
@end
@implementation RQVideoSource
- (id)initWithCoder:(NSCoder*)c
{
    self = [super init];
    put(@"tape.name", [c decodeObjectForKey:@"video-tape-name"]);
    put(@"tape.added", dateText([c decodeObjectForKey:@"video-tape-date-added"]));
    put(@"tape.start", dateText([c decodeObjectForKey:@"video-tape-recording-start-date"]));
    put(@"tape.end", dateText([c decodeObjectForKey:@"video-tape-recording-end-date"]));
    put(@"tape.clips", [NSNumber numberWithUnsignedInteger:[[c decodeObjectForKey:@"video-tape-clips"] count]]);
    put(@"tape.groups", [NSNumber numberWithUnsignedInteger:[[c decodeObjectForKey:@"video-tape-clip-groups"] count]]);
    put(@"tape.allImported", [NSNumber numberWithBool:[c decodeBoolForKey:@"video-tape-all-clips-imported"]]);
    put(@"tape.nextClipNumber", [NSNumber numberWithInt:[c decodeIntForKey:@"video-tape-next-clip-number"]]);
    put(@"tape.description", [c decodeObjectForKey:@"video-tape-description"]);
    put(@"tape.guid", [c decodeObjectForKey:@"video-tape-globally-unique-id"]);
    put(@"tape.prefix", [c decodeObjectForKey:@"video-tape-new-clip-name-prefix"]);
    put(@"tape.editable", [NSNumber numberWithBool:[c decodeBoolForKey:@"video-tape-is-editable"]]);
    return self;
}
@end

@interface RQVideoTape : RQVideoSource
@end
@implementation RQVideoTape
- (id)initWithCoder:(NSCoder*)c
{
    self = [super initWithCoder:c];
    put(@"tape.length", [NSNumber numberWithInt:[c decodeIntForKey:@"video-tape-tape-length-in-minutes"]]);
    put(@"tape.type", [c decodeObjectForKey:@"video-tape-tape-type"]);
    put(@"tape.allowsDVDates", [NSNumber numberWithBool:[c decodeBoolForKey:@"video-tape-allows-dv-dates-to-be-editable"]]);
    return self;
}
@end

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    int status = 0;
    lines = [NSMutableArray array];
    @try {
        NSData* data = [NSData dataWithContentsOfFile:[NSString stringWithUTF8String:argv[argc - 1]]];
        NSKeyedUnarchiver* reader = [[NSKeyedUnarchiver alloc] initForReadingWithData:data];
        [reader setClass:[CheckCalendarDate class] forClassName:@"NSCalendarDate"];
        [reader setClass:[CheckTimeZone class] forClassName:@"NSTimeZone"];
        id root = [reader decodeObjectForKey:@"root"];
        [reader finishDecoding];
        if (![root isKindOfClass:[RQVideoTape class]]) {
            fprintf(stderr, "the root is not a tape\n");
            status = 1;
        }
    } @catch (NSException* e) {
        fprintf(stderr, "refused: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
        status = 1;
    }
    for (NSString* line in lines)
        printf("%s\n", [line UTF8String]);
    [pool release];
    return status;
}
