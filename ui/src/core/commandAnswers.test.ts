// @vitest-environment node
// The core's real answers to the page's calls, kept by the core's own tests in
// tests/data/core_answers.json, checked against the answer type each command declares in
// commands.ts (`call<T>('name', …)`), read from the source by the TypeScript compiler: a field
// the core renames, leaves out or sends in another type than the page expects fails here. The
// same for the events the page listens to, kept in tests/data/core_events.json and
// host_events.json, against their payload types in `CoreEvents` (platform.ts).
import { readFileSync } from 'node:fs';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const COMMANDS = new URL('./commands.ts', import.meta.url).pathname;
const PLATFORM = new URL('./platform.ts', import.meta.url).pathname;
const kept = (file: string) =>
  JSON.parse(readFileSync(new URL(`../../../tests/data/${file}`, import.meta.url).pathname, 'utf8'));

// Commands the page calls whose answer the core's tests cannot get: the update check asks
// the product's web site.
const NOT_RECORDED = new Set(['check_for_updates']);

/** Each command's declared answer type, by command name, and each event's payload type. */
function declaredAnswers(): { checker: ts.TypeChecker; types: Map<string, ts.Type>; events: Map<string, ts.Type> } {
  const program = ts.createProgram([COMMANDS], {
    strict: true,
    noEmit: true,
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    skipLibCheck: true,
    types: [],
  });
  const checker = program.getTypeChecker();
  const types = new Map<string, ts.Type>();
  const visit = (node: ts.Node) => {
    if (
      ts.isCallExpression(node) &&
      ts.isIdentifier(node.expression) &&
      node.expression.text === 'call' &&
      node.typeArguments?.length === 1 &&
      node.arguments.length > 0 &&
      ts.isStringLiteral(node.arguments[0])
    ) {
      types.set(node.arguments[0].text, checker.getTypeFromTypeNode(node.typeArguments[0]));
    }
    ts.forEachChild(node, visit);
  };
  visit(program.getSourceFile(COMMANDS)!);
  const events = new Map<string, ts.Type>();
  const map = program
    .getSourceFile(PLATFORM)!
    .statements.find(
      (node): node is ts.InterfaceDeclaration => ts.isInterfaceDeclaration(node) && node.name.text === 'CoreEvents',
    )!;
  for (const event of checker.getPropertiesOfType(checker.getTypeAtLocation(map))) {
    events.set(event.getName(), checker.getTypeOfSymbol(event));
  }
  return { checker, types, events };
}

/** Where `value` departs from `type`, as "path: problem" lines; none when it conforms. */
function departures(checker: ts.TypeChecker, value: unknown, type: ts.Type, path: string): string[] {
  const f = type.flags;
  const shown = () => checker.typeToString(type);
  const wrong = () => [`${path}: ${JSON.stringify(value)?.slice(0, 60)} is not ${shown()}`];
  if (f & (ts.TypeFlags.Any | ts.TypeFlags.Unknown)) return [];
  if (type.isUnion()) {
    const options = type.types.map((member) => departures(checker, value, member, path));
    if (options.some((o) => o.length === 0)) return [];
    // One object member left (as in `T | null`): its own departures say more than the union.
    const objects = type.types.filter((member) => member.flags & ts.TypeFlags.Object);
    return objects.length === 1 && typeof value === 'object' && value !== null
      ? departures(checker, value, objects[0], path)
      : wrong();
  }
  if (f & ts.TypeFlags.Null) return value === null ? [] : wrong();
  if (f & ts.TypeFlags.Undefined) return value === undefined ? [] : wrong();
  if (type.isStringLiteral() || type.isNumberLiteral()) return value === type.value ? [] : wrong();
  if (f & ts.TypeFlags.BooleanLiteral) return value === (checker.typeToString(type) === 'true') ? [] : wrong();
  if (f & ts.TypeFlags.String) return typeof value === 'string' ? [] : wrong();
  if (f & ts.TypeFlags.Number) return typeof value === 'number' ? [] : wrong();
  if (f & ts.TypeFlags.Boolean) return typeof value === 'boolean' ? [] : wrong();
  if (checker.isArrayType(type) || checker.isTupleType(type)) {
    if (!Array.isArray(value)) return wrong();
    const [element] = checker.getTypeArguments(type as ts.TypeReference);
    return value.flatMap((item, i) => departures(checker, item, element, `${path}[${i}]`));
  }
  if (f & ts.TypeFlags.Object || type.isIntersection()) {
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return wrong();
    const record = value as Record<string, unknown>;
    const properties = checker.getPropertiesOfType(type);
    const index = checker.getIndexTypeOfType(type, ts.IndexKind.String);
    const found: string[] = [];
    for (const property of properties) {
      const name = property.getName();
      const optional = (property.flags & ts.SymbolFlags.Optional) !== 0;
      if (!(name in record)) {
        if (!optional) found.push(`${path}.${name}: missing`);
        continue;
      }
      if (optional && record[name] === undefined) continue;
      found.push(...departures(checker, record[name], checker.getTypeOfSymbol(property), `${path}.${name}`));
    }
    const known = new Set(properties.map((p) => p.getName()));
    for (const [name, item] of Object.entries(record)) {
      if (known.has(name)) continue;
      if (index) found.push(...departures(checker, item, index, `${path}.${name}`));
      else found.push(`${path}.${name}: not in the page's ${shown()}`);
    }
    return found;
  }
  return [`${path}: the page's type ${shown()} is not checked here`];
}

const { checker, types, events } = declaredAnswers();
const answers: Record<string, unknown[]> = kept('core_answers.json');
// The core sends the progress and open-files events, the desktop host the menu's and the
// window's file drops; each event is kept by one side.
const coreEvents: Record<string, unknown[]> = kept('core_events.json');
const hostEvents: Record<string, unknown[]> = kept('host_events.json');
const sent = { ...coreEvents, ...hostEvents };

// Events the page listens to whose payloads no test of the program can record, each with why.
const EVENTS_NOT_RECORDED = new Map<string, string>();

describe("the core's answers", () => {
  it('are kept for every command the page calls', () => {
    const called = [...types.keys()].filter((command) => !NOT_RECORDED.has(command)).sort();
    expect(called.filter((command) => !(command in answers))).toEqual([]);
    expect(Object.keys(answers).filter((command) => !types.has(command))).toEqual([]);
  });

  it.each([...types].filter(([command]) => command in answers))(
    '%s has the type the page declares',
    (command, type) => {
      expect(answers[command].flatMap((answer, i) => departures(checker, answer, type, `${command}#${i}`))).toEqual([]);
    },
  );
});

describe("the program's events", () => {
  it('are kept for every event the page listens to, each by one side', () => {
    const heard = [...events.keys()].filter((event) => !EVENTS_NOT_RECORDED.has(event)).sort();
    expect(heard.filter((event) => !(event in sent))).toEqual([]);
    expect(Object.keys(sent).filter((event) => !events.has(event))).toEqual([]);
    expect(Object.keys(coreEvents).filter((event) => event in hostEvents)).toEqual([]);
  });

  it.each([...events].filter(([event]) => event in sent))('%s has the payload the page declares', (event, type) => {
    expect(sent[event].length).toBeGreaterThan(0);
    expect(sent[event].flatMap((payload, i) => departures(checker, payload, type, `${event}#${i}`))).toEqual([]);
  });
});

describe('the check of an answer against its type', () => {
  const { checker: check, types: declared } = declaredAnswers();
  const preview = declared.get('prepare_canvas')!;
  const good = {
    previewDataUrl: 'data:image/jpeg;base64,…',
    outputWidthPx: 4724,
    outputHeightPx: 3543,
    frameDepthPx: 295,
    backMarginPx: 295,
  };
  it.each([
    { name: 'a conforming answer', value: good, want: [] },
    {
      name: 'a renamed field',
      value: { ...good, outputWidthPx: undefined, outputWidthPixels: 4724 },
      want: ['p.outputWidthPx: missing', "p.outputWidthPixels: not in the page's PreviewResult"],
    },
    {
      name: 'a field of another type',
      value: { ...good, frameDepthPx: '295' },
      want: ['p.frameDepthPx: "295" is not number'],
    },
    { name: 'no object at all', value: null, want: ['p: null is not PreviewResult'] },
  ])('finds $name', ({ value, want }) => {
    const answer = JSON.parse(JSON.stringify(value));
    expect(departures(check, answer, preview, 'p')).toEqual(want);
  });

  it('takes a literal only from its union and an array element by element', () => {
    const report = declared.get('check_quality')!;
    const kept = answers.check_quality[0] as Record<string, unknown>;
    expect(departures(check, { ...kept, rating: 'blue' }, report, 'q')).toEqual([
      'q.rating: "blue" is not "green" | "yellow" | "red"',
    ]);
    const presets = declared.get('list_presets')!;
    expect(departures(check, [{}], presets, 'l')[0]).toMatch(/^l\[0\]\.\w+: missing$/);
  });

  it("reads an event's payload type from the page's map of events", () => {
    const { checker: check, events: declared } = declaredAnswers();
    const progress = declared.get('batch-progress')!;
    const failed = (coreEvents['batch-progress'] as Record<string, unknown>[]).find((p) => p.status === 'failed')!;
    expect(departures(check, { ...failed, current: '1' }, progress, 'b')).toEqual(['b.current: "1" is not number']);
    expect(departures(check, ['/a.jpg', 2], declared.get('open-files')!, 'o')).toEqual(['o[1]: 2 is not string']);
  });
});
