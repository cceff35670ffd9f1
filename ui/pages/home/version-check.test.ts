// The version comparison, the season, and the version check against a real
// local HTTP server standing in for the maker's.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fetchLatestVersion, isEvaluationSeason, isNewerVersion, readVersionFile } from './version-check';

describe('version comparison', () => {
  it.each([
    ['1.10', '1.9.3', true],
    ['1.9', '1.9.0', false],
    ['1.9.0', '1.9', false],
    ['2.0', 'v1.8.0', true],
    ['1.8.0', 'V1.8.0', false],
    [' 1.8.1 ', '1.8.0', true],
    ['1.8.0', '1.8.1', false],
    ['1.2.3.4', '1.2.3', true],
    ['1.2.3.4.5', '1.0', false],
    ['1..2', '1.0', false],
    ['1.x', '1.0', false],
    ['', '1.0', false],
  ])('%s newer than %s: %s', (first, second, newer) => {
    expect(isNewerVersion(first, second)).toBe(newer);
  });
});

describe('evaluation season', () => {
  it.each([
    ['2026-09-30T12:00:00', false],
    ['2026-10-01T00:00:00', true],
    ['2026-11-30T23:59:00', true],
    ['2026-12-15T23:59:00', true],
    ['2026-12-16T00:00:00', false],
    ['2026-01-10T12:00:00', false],
  ])('%s: %s', (local, season) => {
    expect(isEvaluationSeason(new Date(local))).toBe(season);
  });
});

describe('version file', () => {
  const product = 'https://brellwick.com/tessary';
  it.each([
    [{ latest: '1.9' }, { latest: '1.9', releasePage: product }],
    [{ latest: ' 1.9.2 ', url: 'https://brellwick.com/tessary/1.9.2' }, { latest: '1.9.2', releasePage: 'https://brellwick.com/tessary/1.9.2' }],
    [{ latest: '1.9', url: 'https://brellwick.com.evil.example/x' }, { latest: '1.9', releasePage: product }],
    [{ latest: '1.9', url: 'https://other.example/tessary' }, { latest: '1.9', releasePage: product }],
    [{ latest: '1.9', url: 'http://brellwick.com/tessary' }, { latest: '1.9', releasePage: product }],
    [{ latest: 'v2.0' }, null],
    [{ latest: '2' }, null],
    [{ latest: '1.2.3.4' }, null],
    [{ latest: 2 }, null],
    [['1.9'], null],
    ['1.9', null],
    [null, null],
  ])('%j', (body, result) => {
    expect(readVersionFile(body, product)).toEqual(result);
  });
});

describe('version check over HTTP', () => {
  let server: Server;
  let base = '';
  const seen: string[] = [];
  const answers: Record<string, (respond: (status: number, body: string) => void) => void> = {
    '/newer': (respond) => respond(200, JSON.stringify({ latest: '9.9', url: 'https://brellwick.com/tessary/9.9' })),
    '/void': (respond) => respond(200, 'not json'),
    '/missing': (respond) => respond(404, '{}'),
    '/slow': (respond) => setTimeout(() => respond(200, JSON.stringify({ latest: '9.9' })), 1500),
  };
  beforeAll(async () => {
    server = createServer((request, response) => {
      seen.push(`${request.method} ${request.url} ${request.headers['cache-control'] ?? ''}`.trim());
      answers[request.url ?? '']?.((status, body) => {
        response.writeHead(status, { 'Content-Type': 'application/json' });
        response.end(body);
      });
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  it('reads a newer version with its release page, asking with a plain GET and no parameters', async () => {
    expect(await fetchLatestVersion(`${base}/newer`, 'https://brellwick.com/tessary')).toEqual({
      latest: '9.9',
      releasePage: 'https://brellwick.com/tessary/9.9',
    });
    expect(seen.at(-1)).toMatch(/^GET \/newer/);
  });

  it.each(['/void', '/missing'])('ends silently for %s', async (path) => {
    expect(await fetchLatestVersion(`${base}${path}`, 'https://brellwick.com/tessary')).toBeNull();
  });

  it('gives up on a slow server at the time limit, though its answer would have been good', async () => {
    expect(await fetchLatestVersion(`${base}/slow`, 'https://brellwick.com/tessary', 300)).toBeNull();
    expect(await fetchLatestVersion(`${base}/slow`, 'https://brellwick.com/tessary', 5000)).toEqual({
      latest: '9.9',
      releasePage: 'https://brellwick.com/tessary',
    });
  });

  it('ends silently when nothing listens', async () => {
    expect(await fetchLatestVersion('http://127.0.0.1:9/version.json', 'https://brellwick.com/tessary')).toBeNull();
  });
});
