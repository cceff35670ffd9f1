import { describe, expect, it } from 'vitest';
import { pageLabel } from '../../shell/pages';
import { guideCycle, guideSections } from './guide-content';

// The names a reader sees, in the sidebar's order, written out here rather
// than read from the table the guide itself reads.
const cyclePages = [
  'Home',
  'Engagements',
  'Independence & Objectivity',
  'Findings',
  'Risk Assessment',
  'QM Policies',
  'Quality Plan',
  'Audit Committee',
  'Staff & CPE',
  'Monitoring',
  'Annual Evaluation',
  'Peer Review Packet',
];

describe('user guide', () => {
  it('walks the cycle in navigation order, Settings and the guide excepted', () => {
    expect(guideCycle(pageLabel).map((line) => line.split(' \u2014 ')[0])).toEqual(cyclePages);
  });

  it('has a section for every page but the guide, in navigation order', () => {
    expect(guideSections(pageLabel).map((section) => section.title)).toEqual([...cyclePages, 'Settings']);
  });

  it('takes four labels from the shared table and nothing else', () => {
    const renamed = (id: Parameters<typeof pageLabel>[0]) => `${pageLabel(id)} (renamed)`;
    const changedLines = guideCycle(renamed).filter((line, index) => line !== guideCycle(pageLabel)[index]);
    const changedTitles = guideSections(renamed)
      .filter((section, index) => section.title !== guideSections(pageLabel)[index]!.title)
      .map((section) => section.title);
    expect(changedLines.map((line) => line.split(' \u2014 ')[0])).toEqual([
      'Independence & Objectivity (renamed)',
      'Quality Plan (renamed)',
      'Audit Committee (renamed)',
      'Annual Evaluation (renamed)',
    ]);
    expect(changedTitles).toEqual(changedLines.map((line) => line.split(' \u2014 ')[0]));
    // The bodies never name a page by its label.
    expect(guideSections(renamed).map((section) => section.body)).toEqual(guideSections(pageLabel).map((section) => section.body));
  });

  it('says how the program leaves the computer in that system\u2019s words', () => {
    const settings = (platform: 'linux' | 'windows') => guideSections(pageLabel, platform).find((section) => section.title === 'Settings')!.body;
    expect(settings('windows')).toContain('keep it when uninstalling or upgrading');
    expect(settings('linux')).toContain('keep it when removing the package or upgrading');
    expect(settings('linux')).not.toContain('uninstall');
  });
});
