// The one Node API the page's tests use, to read the style sheet as text.
declare module 'node:fs' {
  export function readFileSync(path: string, encoding: 'utf8'): string;
}
