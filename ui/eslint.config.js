// The page's lint rules: TypeScript's recommended set, the React hooks rules as errors, the
// directions of the page's imports, and nothing about layout (Prettier owns that).
import js from '@eslint/js';
import prettier from 'eslint-config-prettier';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const hooks = reactHooks.configs.flat['recommended-latest'];

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: hooks.plugins,
    rules: {
      ...Object.fromEntries(Object.keys(hooks.rules).map((rule) => [rule, 'error'])),
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // No import circles: a module's dependencies are all there before it runs.
    files: ['src/**/*.{ts,tsx}'],
    plugins: { import: importPlugin },
    settings: {
      'import/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import/resolver': { node: { extensions: ['.ts', '.tsx'] } },
    },
    rules: { 'import/no-cycle': 'error' },
  },
  {
    // The page's directions. Components reach the core through actions. Actions and reactions
    // stand side by side: neither imports the other; what both use (the renders, the settings
    // file's save, the selectors) lies below them. Tests may drive through either.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}', 'src/testing/**'],
    rules: {
      'import/no-restricted-paths': [
        'error',
        {
          zones: [
            ...['./src/core', './src/bridge', './src/previews', './src/saving'].map((from) => ({
              target: './src/components',
              from,
              except: from === './src/core' ? ['./types.ts'] : [],
              message: 'Components reach the core through an action.',
            })),
            { target: './src/actions', from: './src/reactions', message: 'Actions do not import reactions.' },
            { target: './src/reactions', from: './src/actions', message: 'Reactions do not import actions.' },
            ...['./src/previews', './src/saving', './src/selectors'].map((target) => ({
              target,
              from: ['./src/actions', './src/reactions'],
              message: 'What actions and reactions share lies below them.',
            })),
          ],
        },
      ],
    },
  },
  prettier,
);
