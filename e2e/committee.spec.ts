import { expect, test } from './fixtures';
import { CommitteeModel } from './models/committee-model';
import { day, hostClient, storedRows } from './host-records';
import { hostCommands } from '../ui/client/host-commands';
import { answerCommands } from './host-replies';
import { DiscardQuestionModel } from './models/discard-question-model';

const BRAND_TEXT = 'rgb(27, 58, 107)';
const RED = 'rgb(179, 53, 40)';

const READ_FAILURE =
  'Couldn\u2019t read the committee records \u2014 your records are intact. Close and reopen the app; if this persists, check ' +
  'that no backup or antivirus tool is holding the database file.';

interface StoredMember {
  name: string;
  role: string | null;
  term_start: string | null;
  term_end: string | null;
  note: string | null;
}
const storedMembers = (devhost: Parameters<typeof storedRows>[0]) =>
  storedRows<StoredMember>(devhost, 'SELECT name, role, term_start, term_end, note FROM committee_member ORDER BY name');

interface StoredComm {
  comm_date: string;
  comm_type: string;
  subject: string;
  method: string | null;
  note: string | null;
}
const storedComms = (devhost: Parameters<typeof storedRows>[0]) =>
  storedRows<StoredComm>(devhost, 'SELECT comm_date, comm_type, subject, method, note FROM committee_communication ORDER BY comm_date');

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date('2026-05-20T12:00:00'));
  await page.emulateMedia({ colorScheme: 'light' });
});

test('the roster: members added, checked, edited in place and removed', async ({ devhost, shell }) => {
  const committee = new CommitteeModel(shell);
  await committee.open();
  await expect(shell.pageHeading).toHaveText('Quality Management \u2014 Audit Committee');
  await expect(committee.main.getByText(/^Who your governance body is/)).toHaveText(
    'Who your governance body is, and what you reported to it \u2014 the evidence reviewers sample that results, the QM ' +
      'evaluation, peer-review reports, and independence matters actually reached those charged with governance. The ' +
      'communications log follows the header audit year; the roster is standing.',
  );
  await expect(committee.roster.locator('h2')).toHaveCSS('color', BRAND_TEXT);
  await expect(committee.roster.locator('.orv-empty')).toHaveText(
    'No members yet \u2014 record who sits on your audit committee (or equivalent oversight body) so the Peer Review Packet ' +
      'can show who governance is.',
  );

  // Checks, in order; nothing is stored.
  await committee.roster.getByRole('button', { name: '+ Add member' }).click();
  await expect(committee.roster.getByRole('button', { name: '+ Add member' })).toHaveCount(0);
  await expect(committee.roster.locator('.orv-empty')).toHaveCount(0);
  const form = committee.form('Add member');
  await expect(form.getByLabel('Name')).toHaveAttribute('placeholder', 'e.g., Dana Whitfield');
  await expect(form.getByLabel('Role (optional)')).toHaveAttribute('placeholder', 'e.g., Chair');
  await expect(form.getByLabel('Note (optional)')).toHaveAttribute('placeholder', 'e.g., council liaison');
  const save = form.getByRole('button', { name: 'Save', exact: true });
  await committee.fillMember(form, { name: '   ' });
  await save.click();
  await expect(form.getByRole('alert')).toHaveText('The member needs a name.');
  // A half-typed start is filled in but no date.
  await committee.fillMember(form, { name: 'Dana Whitfield' });
  await form.getByLabel('Term start (optional)').pressSequentially('0415');
  await save.click();
  await expect(form.getByRole('alert')).toHaveText('Pick a valid term-start date.');
  expect(await storedMembers(devhost)).toEqual([]);
  await form.getByRole('button', { name: 'Cancel' }).click();
  await expect(form).toHaveCount(0);

  await committee.addMember({ name: ' Dana Whitfield ', role: ' Chair ', termStart: '2024-07-01', note: ' council liaison ' });
  await committee.addMember({ name: 'Aaron Bell', termEnd: '2027-06-30' });
  await committee.addMember({ name: 'Maria Soto', role: 'Member' });
  expect(await storedMembers(devhost)).toEqual([
    { name: 'Aaron Bell', role: null, term_start: null, term_end: '2027-06-30T00:00:00.000Z', note: null },
    { name: 'Dana Whitfield', role: 'Chair', term_start: '2024-07-01T00:00:00.000Z', term_end: null, note: 'council liaison' },
    { name: 'Maria Soto', role: 'Member', term_start: null, term_end: null, note: null },
  ]);
  await expect(committee.members.locator('.committee-name')).toHaveText(['Aaron Bell', 'Dana Whitfield', 'Maria Soto']);
  await expect(committee.member('Dana Whitfield').locator('.committee-chip, .committee-small')).toHaveText([
    'Chair',
    'Term Jul 1, 2024 \u2013 open',
    'council liaison',
  ]);
  await expect(committee.member('Aaron Bell').locator('.committee-small')).toHaveText(['Term \u2026 \u2013 Jun 30, 2027']);
  await expect(committee.member('Maria Soto').locator('.committee-small')).toHaveCount(0);

  // Edited in place; an end before the start is accepted.
  await committee.member('Aaron Bell').getByRole('button', { name: 'Edit', exact: true }).click();
  const edit = committee.form('Edit member');
  await expect(edit.getByLabel('Term end (optional)')).toHaveValue('06/30/2027');
  await committee.fillMember(edit, { termStart: '2028-01-01', role: 'Vice chair' });
  await edit.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(edit).toHaveCount(0);
  await expect(committee.member('Aaron Bell').locator('.committee-chip, .committee-small')).toHaveText([
    'Vice chair',
    'Term Jan 1, 2028 \u2013 Jun 30, 2027',
  ]);

  // The roster is the same in every year.
  await shell.auditYear.selectOption('2024');
  await expect(committee.members).toHaveCount(3);

  await committee.remove(committee.member('Maria Soto'), 'Remove member?');
  await expect(committee.members).toHaveCount(2);
  expect((await storedMembers(devhost)).map((member) => member.name)).toEqual(['Aaron Bell', 'Dana Whitfield']);
});

test('the communications log follows the header year, newest first', async ({ devhost, shell }) => {
  const client = hostClient(devhost);
  await client.createCommitteeMember({ name: 'Dana Whitfield', role: 'Chair' });
  await client.createCommitteeComm({ commDate: day('2025-12-31'), type: 'QM evaluation', subject: 'FY2025 QM evaluation reported' });
  const committee = new CommitteeModel(shell);
  await committee.open();
  await expect(committee.log.locator('h2')).toHaveText('Communications log \u2014 2026');
  await expect(committee.log.locator('.orv-empty')).toHaveText(
    'Nothing recorded for 2026 yet \u2014 log each report to the committee as it happens: the audit plan, engagement results, ' +
      'the annual QM evaluation, peer-review results, independence matters.',
  );

  // The form's defaults and checks.
  await committee.log.getByRole('button', { name: '+ Record communication' }).click();
  const form = committee.form('Record communication');
  await expect(form.getByLabel('Date', { exact: true })).toHaveValue('05/20/2026');
  await expect(form.getByLabel('Type')).toHaveValue('Engagement results');
  await expect(form.getByLabel('Type').locator('option')).toHaveText([
    'Audit plan', 'Engagement results', 'QM evaluation', 'Peer review results', 'Independence matter', 'Other',
  ]);
  await expect(form.getByLabel('How (optional)')).toHaveAttribute('placeholder', 'e.g., Committee meeting, Memo');
  await expect(form.getByLabel('What was communicated')).toHaveAttribute('placeholder', 'e.g., FY2026 annual audit plan presented and accepted');
  await expect(form.getByLabel('Note (optional)')).toHaveAttribute('placeholder', 'e.g., management responses included');
  await committee.fillComm(form, { subject: '    ' });
  await form.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(form.getByRole('alert')).toHaveText('Describe what was communicated.');
  await committee.fillComm(form, { subject: 'Parks audit results', date: '' });
  await form.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(form.getByRole('alert')).toHaveText('Pick a valid date.');
  expect(await storedComms(devhost)).toHaveLength(1);
  await form.getByRole('button', { name: 'Cancel' }).click();

  await committee.recordComm({ subject: ' Parks audit results ', method: ' Memo ', note: ' management responses included ' });
  await committee.recordComm({ date: '2026-01-14', type: 'Audit plan', subject: 'FY2026 audit plan presented and accepted', method: 'Committee meeting' });
  await committee.recordComm({ date: '2026-12-31', type: 'Independence matter', subject: 'Year-end independence summary' });
  await expect(committee.comms.locator('.committee-subject')).toHaveText([
    'Year-end independence summary',
    'Parks audit results',
    'FY2026 audit plan presented and accepted',
  ]);
  const parks = committee.comm('Parks audit results');
  await expect(parks.locator('.committee-date, .committee-chip, .committee-small')).toHaveText([
    'May 20, 2026',
    'Engagement results',
    'Memo',
    'management responses included',
  ]);
  expect((await storedComms(devhost)).find((comm) => comm.subject === 'Parks audit results')).toEqual({
    comm_date: '2026-05-20T00:00:00.000Z',
    comm_type: 'Engagement results',
    subject: 'Parks audit results',
    method: 'Memo',
    note: 'management responses included',
  });

  // One recorded in another year leaves this year's log at once.
  await committee.recordComm({ date: '2027-01-05', subject: 'Peer review report delivered', type: 'Peer review results' });
  await expect(committee.comms).toHaveCount(3);
  // Editing a date into another year moves it out of the log shown.
  await committee.comm('Parks audit results').getByRole('button', { name: 'Edit', exact: true }).click();
  const edit = committee.form('Edit communication');
  await expect(edit.getByLabel('Date', { exact: true })).toHaveValue('05/20/2026');
  await committee.fillComm(edit, { date: '2025-11-03' });
  await edit.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(committee.comms).toHaveCount(2);

  // Other years: their own log, the same roster.
  await shell.auditYear.selectOption('2025');
  await expect(committee.log.locator('h2')).toHaveText('Communications log \u2014 2025');
  await expect(committee.comms.locator('.committee-subject')).toHaveText(['FY2025 QM evaluation reported', 'Parks audit results']);
  await expect(committee.members).toHaveCount(1);
  await shell.auditYear.selectOption('2027');
  await expect(committee.comms.locator('.committee-subject')).toHaveText(['Peer review report delivered']);
  await committee.remove(committee.comm('Peer review report delivered'), 'Remove entry?');
  await expect(committee.log.locator('.orv-empty')).toHaveText(/^Nothing recorded for 2027 yet/);
});

test('failures: a save stays in its form, a removal on the page, a read until a good load', async ({ page, devhost, shell }) => {
  const client = hostClient(devhost);
  await client.createCommitteeMember({ name: 'Dana Whitfield' });
  await client.createCommitteeComm({ commDate: day('2026-03-02'), type: 'Audit plan', subject: 'Audit plan presented' });
  const committee = new CommitteeModel(shell);
  await committee.open();

  await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('INSERT INTO committee_member'), {
    error: 'database is locked',
  });
  await committee.roster.getByRole('button', { name: '+ Add member' }).click();
  const form = committee.form('Add member');
  await committee.fillMember(form, { name: 'Aaron Bell' });
  await form.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(form.getByRole('alert')).toHaveText('database is locked');
  await expect(form.getByLabel('Name')).toHaveValue('Aaron Bell');
  await page.unrouteAll();

  await answerCommands(page, (command, query) => command === hostCommands.execute && query.startsWith('DELETE FROM committee_communication'), {
    error: 'database is locked',
  });
  await committee.remove(committee.comm('Audit plan presented'), 'Remove entry?');
  await expect(committee.actionError).toHaveText('Couldn\u2019t remove: database is locked');
  await expect(committee.comms).toHaveCount(1);
  await page.unrouteAll();

  await answerCommands(page, (command, query) => command === hostCommands.select && /FROM committee_member ORDER BY/.test(query), {
    error: 'database is locked',
  });
  await shell.goTo('Home');
  // The failed save left the typing in its form: leaving asks first.
  await new DiscardQuestionModel(page).discard.click();
  await shell.goTo('Audit Committee');
  await expect(committee.readFailure).toHaveText(READ_FAILURE);
  await expect(committee.readFailure).toHaveCSS('color', RED);
  await expect(committee.members).toHaveCount(0);
  await expect(committee.comms).toHaveCount(0);
  await page.unrouteAll();
  await shell.auditYear.selectOption('2025');
  await shell.auditYear.selectOption('2026');
  await expect(committee.readFailure).toHaveCount(0);
  await expect(committee.members).toHaveCount(1);
  await expect(committee.comms).toHaveCount(1);
});
