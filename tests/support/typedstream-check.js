#!/usr/bin/env node
// Prints as JSON what the independent parser node-typedstream reads from the
// typed stream file named on the command line, so tests can compare it with
// what they wrote. One entry per top-level value, in this plain form:
//   NSString -> "text"; NSArray -> {"array": [...]}; NSDictionary -> {"dict": {...}};
//   NSNumber / NSValue -> {"number" | "value": v, "type": "i"}; NSData -> {"data": "hex"};
//   NSDate -> {"date": seconds since 2001}; any other object ->
//   {"class": [[name, version], ...], "groups": [{"types": "...", "values": [...]}]};
//   C strings and "+" bytes -> text; C arrays -> {"carray": [...]}; nil -> null.
// On failure it prints {"error": message} and exits with 1.
//
// The parser (1.4.1) reads a raw double with the wrong byte order; doubles are
// turned back here. It also cannot read integers stored in 4 bytes, so fixtures
// checked with it keep integers within 16 bits.
'use strict';
const fs = require('fs');
const path = require('path');

const modules = process.env.RQ_NODE_MODULES ||
    path.join(__dirname, '..', '..', 'scripts', 'deps', 'node', 'node_modules');
const typedstream = require(path.join(modules, 'node-typedstream'));

function fixDouble(value) {
    if (typeof value !== 'number') return value;
    const buffer = Buffer.alloc(8);
    buffer.writeDoubleBE(value);
    return buffer.readDoubleLE();
}

function typed(value, type) {
    return type === 'd' ? fixDouble(value) : plain(value);
}

function classChain(clazz) {
    const chain = [];
    for (let c = clazz; c; c = c.superclass) chain.push([c.name, c.version]);
    return chain;
}

function plain(value) {
    if (value === undefined || value === null) return null;
    if (typeof value === 'number' || typeof value === 'string') return value;
    if (Buffer.isBuffer(value)) return value.toString('utf8');
    switch (value.constructor.name) {
    case 'NSString':
    case 'NSMutableString':
        return value.string;
    case 'NSArray':
    case 'NSMutableArray':
        return {array: value.elements.map(plain)};
    case 'NSDictionary':
    case 'NSMutableDictionary': {
        const dict = {};
        for (const [key, item] of value.contents.entries()) dict[plain(key)] = plain(item);
        return {dict};
    }
    case 'NSNumber':
    case 'NSValue': {
        const type = value.typeEncoding.toString('utf8');
        const out = {type};
        out[value.constructor.name === 'NSNumber' ? 'number' : 'value'] = typed(value.value, type);
        return out;
    }
    case 'NSData':
    case 'NSMutableData':
        return {data: Buffer.from(value.data).toString('hex')};
    case 'NSDate':
        return {date: fixDouble(value.absoluteReferenceDateOffset)};
    case 'NSObject':
        return {class: [['NSObject', 0]], groups: []};
    case 'GenericArchivedObject':
        return {
            class: classChain(value.clazz),
            groups: value.contents.map((group) => ({
                types: group.encodings.join(''),
                values: group.values.map((item, i) => typed(item, group.encodings[i])),
            })),
        };
    case 'CArray':
        return {carray: value.elements.map(plain)};
    case 'GenericStruct':
        return {struct: value.fields.map(plain)};
    case 'CClass':
        return {classref: value.name};
    }
    throw new Error('unexpected value ' + value.constructor.name);
}

try {
    const data = fs.readFileSync(process.argv[2]);
    const groups = typedstream.Unarchiver.open(data).decodeAll();
    const out = [];
    for (const group of groups)
        group.values.forEach((item, i) => out.push(typed(item, group.encodings[i])));
    process.stdout.write(JSON.stringify(out) + '\n');
} catch (e) {
    process.stdout.write(JSON.stringify({error: String(e && e.message || e)}) + '\n');
    process.exit(1);
}
